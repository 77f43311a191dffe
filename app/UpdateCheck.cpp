#include "UpdateCheck.h"

#include "Downloader.h"
#include "MinisignVerifier.h"

#include "core/Error.h"
#include "core/MessageBox.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <libintl.h>

using core::MessageBox;

namespace {

constexpr char TextDomain[] = "tutelio";
constexpr char SettingsSection[] = "Update";
// Values of the descriptor are read as text of at most this many characters.
constexpr qsizetype MaxValueLength = 2047;
// The descriptor and the signatures are small; anything bigger is not what we asked for.
constexpr qint64 MaxDescriptorBytes = 64 * 1024;
constexpr qint64 MaxSignatureBytes = 4 * 1024;
constexpr char SignatureSuffix[] = ".minisig";

// The two texts looked up in the message catalogue; without a translation they are used as they are.
QString translated(const char* text)
{
    static const bool bound = [] {
        const QByteArray folder = QFile::encodeName(core::ProgramFolder::file(QStringLiteral("locale")));
        bindtextdomain(TextDomain, folder.constData());
        bind_textdomain_codeset(TextDomain, "UTF-8");
        return true;
    }();
    Q_UNUSED(bound);
    return QString::fromUtf8(dgettext(TextDomain, text));
}

QString setting(const char* key, const QString& def)
{
    const QString value =
        core::SettingsFile().readString(QLatin1String(SettingsSection), QLatin1String(key), QString());
    return value.isEmpty() ? def : value;
}

// Decimal, or hexadecimal after "0x"; anything else is no integer.
std::optional<qint64> parseInteger(const QString& text)
{
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

UpdateCheck::UpdateCheck(QWidget* owner) : m_owner(owner), m_downloader(std::make_unique<Downloader>(owner))
{
    bool ok = false;
    const int seconds = setting("TimeoutSeconds", QString::number(DefaultStallTimeoutSeconds)).toInt(&ok);
    m_downloader->setStallTimeout((ok && seconds > 0 ? seconds : DefaultStallTimeoutSeconds) * 1000);
}

UpdateCheck::~UpdateCheck()
{
    // A started installer may still need its files; otherwise nothing of this check is left behind.
    if (!m_folder.isEmpty() && !m_started)
        QDir(m_folder).removeRecursively();
}

void UpdateCheck::CheckUpdateExecute(QWidget* mainWindow)
{
    UpdateCheck check(mainWindow);
    const QString url = setting("DescriptorUrl", QLatin1String(DefaultDescriptorUrl));
    if (!check.RunUpdate(url, QLatin1String(DescriptorName), QLatin1String(ProductVersion)))
        MessageBox::show(
            MessageBox::Information, MessageBox::applicationTitle(),
            QStringLiteral("Non ci sono nuovi aggiornamenti, oppure non è stato possibile contattare "
                           "il server."));
}

UpdateCheck::Version UpdateCheck::ParseVersion(const QString& text)
{
    Version version{};
    QString rest = text;
    for (quint16& component : version) {
        qsizetype at = rest.indexOf(QLatin1Char('.'));
        if (at < 0)
            at = rest.indexOf(QLatin1Char(','));
        QString part = rest;
        if (at >= 0) {
            part = rest.left(at);
            rest = rest.mid(at + 1);
        }
        if (part.isEmpty()) {
            component = 0;
            continue;
        }
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        if (!ok)
            throw core::Error(QStringLiteral("'%1' non è un valore intero valido").arg(part));
        component = quint16(value); // kept in 16 bits: larger values wrap around
    }
    return version;
}

bool UpdateCheck::isNewer(const Version& offered, const Version& current)
{
    return offered > current;
}

QString UpdateCheck::UrlFileName(const QString& url)
{
    for (qsizetype at = url.lastIndexOf(QLatin1Char('/')); at >= 0;
         at = at > 0 ? url.lastIndexOf(QLatin1Char('/'), at - 1) : -1) {
        const QString tail = url.mid(at + 1);
        if (tail.contains(QLatin1Char('.')))
            return tail;
    }
    return QString();
}

bool UpdateCheck::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && name != QLatin1String(".") && name != QLatin1String("..");
}

QString UpdateCheck::descriptorValue(const char* section, const char* key, const QString& def) const
{
    return core::SettingsFile(m_descriptor)
        .readString(QLatin1String(section), QLatin1String(key), def)
        .left(MaxValueLength);
}

qint64 UpdateCheck::descriptorInteger(const char* section, const char* key, qint64 def) const
{
    return parseInteger(descriptorValue(section, key, QString())).value_or(def);
}

bool UpdateCheck::RunUpdate(const QString& descriptorUrl, const QString& localName,
                            const QString& currentVersion)
{
    if (!CheckDescriptor(descriptorUrl, localName, currentVersion))
        return false;
    const MessageBox::Button answer =
        MessageBox::show(MessageBox::Question, MessageBox::applicationTitle(),
                         translated("E' disponibile una nuova versione, installarla adesso?"),
                         MessageBox::Yes | MessageBox::No, MessageBox::Yes);
    if (answer != MessageBox::Yes)
        return true;
    if (!QueueUpdateFiles())
        return false;
    if (!m_downloader->downloadFiles())
        return false;
    if (!verifyFiles())
        return false;
    return RunUpdateAction();
}

bool UpdateCheck::CheckDescriptor(const QString& url, const QString& localName, const QString& currentVersion)
{
    if (!isPlainFileName(localName))
        return false;
    m_downloader->setLanguageFile(core::ProgramFolder::file(QStringLiteral("locale/it/italian.ini")));
    m_downloader->setTitle(translated("Aggiornamento..."));

    // A folder of our own, readable by the user alone, so that nobody can swap a file between its check
    // and its start.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tutelio-update-XXXXXX"));
    if (!folder.isValid())
        return false;
    folder.setAutoRemove(false);
    m_folder = folder.path() + QLatin1Char('/');
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_descriptor = m_folder + localName;
    if (!m_downloader->download(url, m_descriptor, MaxDescriptorBytes))
        return false;
    const Version offered = ParseVersion(descriptorValue("update", "newversion", QStringLiteral("0")));
    return isNewer(offered, ParseVersion(currentVersion));
}

bool UpdateCheck::QueueUpdateFiles()
{
    m_downloader->clearFiles();
    m_listed.clear();
    const qint64 count = descriptorInteger("files", "count", 0);
    if (count <= 0)
        return false;
    QSet<QString> names{QFileInfo(m_descriptor).fileName()};
    for (qint64 i = 1; i <= count; ++i) {
        const QByteArray section = QStringLiteral("file%1").arg(i).toLatin1();
        const qint64 size = descriptorInteger(section.constData(), "filesize", 0);
        const QString url = descriptorValue(section.constData(), "url", QString());
        if (url.isEmpty())
            continue;
        const QString name = UrlFileName(url);
        const QString signature = name + QLatin1String(SignatureSuffix);
        // A name that would leave the folder, or land on another file of this check, is refused.
        if (!isPlainFileName(name) || names.contains(name) || names.contains(signature))
            return false;
        names << name << signature;
        m_downloader->addFile(url, m_folder + name, size);
        m_downloader->addFile(url + QLatin1String(SignatureSuffix), m_folder + signature, MaxSignatureBytes);
        m_listed.append({name, signature});
    }
    return true;
}

bool UpdateCheck::verifyFiles()
{
    m_verified.clear();
    const std::optional<MinisignVerifier> verifier =
        MinisignVerifier::fromPublicKey(setting("PublicKey", QLatin1String(DefaultPublicKey)));
    bool all = true;
    for (const Listed& listed : std::as_const(m_listed)) {
        QFile signature(m_folder + listed.signature);
        const QByteArray signatureText =
            signature.open(QIODevice::ReadOnly) ? signature.read(MaxSignatureBytes) : QByteArray();
        signature.close();
        if (verifier && verifier->verifyFile(m_folder + listed.name, signatureText)) {
            m_verified.insert(listed.name);
            continue;
        }
        // Nothing unverified stays where it could be started.
        QFile::remove(m_folder + listed.name);
        all = false;
    }
    return all;
}

bool UpdateCheck::RunUpdateAction()
{
    const QString runAfter = descriptorValue("action", "runafter", QString());
    const QString message = descriptorValue("action", "msg", QString());
    const bool appUpdate = descriptorInteger("application", "appupdate", 0) != 0;
    const bool silentRestart = descriptorInteger("application", "silentrestart", 0) != 0;
    // "appname" is part of the format but has no use here.

    if (!runAfter.isEmpty() && appUpdate) {
        // Split as a shell would, nothing expanded, and started without a shell.
        QStringList arguments = QProcess::splitCommand(runAfter);
        if (arguments.isEmpty())
            return false;
        const QString name = arguments.takeFirst();
        if (!isPlainFileName(name) || !m_verified.contains(name))
            return false;
        const QString program = m_folder + name;
        if (!QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        if (silentRestart) {
            if (QProcess::startDetached(program, arguments, m_folder)) {
                m_started = true;
                if (m_owner)
                    m_owner->close();
            }
        } else {
            m_started = true;
            RunAndWait(program, arguments, m_folder);
        }
    } else if (!message.isEmpty()) {
        MessageBox::show(MessageBox::Information, MessageBox::applicationTitle(), message);
    }
    return true;
}

void UpdateCheck::RunAndWait(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The windows keep repainting while the installer runs: the wait is a local event loop.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start();
    if (process.state() != QProcess::NotRunning)
        loop.exec();
}
