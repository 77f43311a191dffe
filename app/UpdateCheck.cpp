/*
 * Checks for a newer release, downloads it and starts its installer. CheckUpdateExecute builds one
 * UpdateCheck per run, and RunUpdate drives the steps in a fixed order. CheckDescriptor makes a
 * private folder, fetches the descriptor and its signature, and checks both against the signed
 * trusted comment. After the user agrees, QueueUpdateFiles and the downloader fetch every listed
 * file with its signature, verifyFiles checks each one, and RunUpdateAction starts the verified
 * program or shows a message. The members set at each step (m_folder, m_descriptor, m_offered,
 * m_count, m_listed, m_verified) are what later steps read, so they cannot be reordered; the
 * destructor removes the folder unless an installer was started.
 */
#include "UpdateCheck.h"

#include "Downloader.h"
#include "MinisignVerifier.h"

#include "core/Error.h"
#include "core/FileError.h"
#include "core/MessageBox.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"
#include "core/WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <libintl.h>

using core::MessageBox;

namespace {

// The gettext domain whose catalogue is looked up under the program folder's "locale".
constexpr char TextDomain[] = "tutelio";
// Section of the program's own settings holding DescriptorUrl, TimeoutSeconds and PublicKey; the
// descriptor is a separate file read by descriptorValue.
constexpr char SettingsSection[] = "Update";
// Values of the descriptor are read as text of at most this many characters.
constexpr qsizetype MaxValueLength = 2047;
// The descriptor and the signatures are small; anything bigger is not what we asked for.
constexpr qint64 MaxDescriptorBytes = 64 * 1024;
// Also the limit for each listed file's signature in QueueUpdateFiles, and for reading any
// signature back in readSignature.
constexpr qint64 MaxSignatureBytes = 4 * 1024;
// Created under the cache's Tutelio folder by downloadRoot; each check gets its own subfolder
// inside it.
constexpr char DownloadSubfolder[] = "aggiornamenti";
// Applied to folders as well as to the program to start; the owner's execute bit is what lets the
// owner enter a folder.
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The two texts looked up in the message catalogue; without a translation they are used as they are.
QString translated(const char* text)
{
    // The static local is initialised once, on the first lookup, so the domain is bound only then;
    // later calls go straight to dgettext.
    static const bool bound = [] {
        const QByteArray folder = QFile::encodeName(core::ProgramFolder::file(QStringLiteral("locale")));
        bindtextdomain(TextDomain, folder.constData());
        bind_textdomain_codeset(TextDomain, "UTF-8");
        return true;
    }();
    Q_UNUSED(bound);
    return QString::fromUtf8(dgettext(TextDomain, text));
}

// An empty value counts as missing, so a key set to nothing in [Update] still yields the default.
QString setting(const char* key, const QString& def)
{
    const QString value =
        core::SettingsFile().readString(QLatin1String(SettingsSection), QLatin1String(key), QString());
    return value.isEmpty() ? def : value;
}

// Decimal, or hexadecimal after "0x"; anything else is no integer.
std::optional<qint64> parseInteger(const QString& text)
{
    // Empty or malformed text leaves ok false. For example "0x1F" gives 31 and "42" gives 42; "0x"
    // followed by nothing fails and gives nothing.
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

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Grouped by the current locale: 65536 reads "65.536" under an Italian locale.
QString bytes(qint64 count)
{
    return QLocale().toString(count);
}

// The values of a trusted comment "tutelio-update key=value ...", by key. Empty when the comment is not
// ours: another first word, a word without "=", a key given twice, a double space.
std::optional<QHash<QString, QString>> commentFields(const QByteArray& comment)
{
    // Split on single spaces keeps empty words, so a double space yields an empty word, which has
    // no "=" and refuses the comment. split always returns at least one word, so constFirst is
    // defined. Only the first "=" splits a word, so a value may itself hold "=". equals == 0 (a
    // word like "=x") is refused as an empty key.
    const QStringList words = QString::fromUtf8(comment).split(QLatin1Char(' '));
    if (words.constFirst() != QLatin1String(UpdateCheck::CommentTag))
        return std::nullopt;
    QHash<QString, QString> fields;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const qsizetype equals = words[i].indexOf(QLatin1Char('='));
        if (equals <= 0 || fields.contains(words[i].left(equals)))
            return std::nullopt;
        fields.insert(words[i].left(equals), words[i].mid(equals + 1));
    }
    return fields;
}

// The comment's version, or nothing when it has none or it is no version.
std::optional<UpdateCheck::Version> commentVersion(const QHash<QString, QString>& fields)
{
    // An empty value is treated as no version, since ParseVersion would read empty text as zeros.
    const auto found = fields.constFind(QStringLiteral("version"));
    if (found == fields.cend() || found->isEmpty())
        return std::nullopt;
    // ParseVersion throws core::Error on a part that is no integer; here that only means the
    // comment carries no usable version.
    try {
        return UpdateCheck::ParseVersion(*found);
    } catch (const core::Error&) {
        return std::nullopt;
    }
}

QString versionText(const UpdateCheck::Version& version)
{
    // Four components, joined by dots, for log details only.
    return QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

// For files (quoted names) that failed their signature check and were deleted.
QString filesRefusedText(const QStringList& names)
{
    // Singular or plural Italian text. Several names are joined with ", ", and the caller has
    // already quoted each one.
    if (names.size() == 1)
        return QStringLiteral(
                   "Il file %1 scaricato per l'aggiornamento non ha superato il controllo della firma "
                   "del produttore ed è stato cancellato: potrebbe essere stato alterato. "
                   "L'aggiornamento non è stato installato.")
            .arg(names.constFirst());
    return QStringLiteral(
               "I file %1 scaricati per l'aggiornamento non hanno superato il controllo della firma "
               "del produttore e sono stati cancellati: potrebbero essere stati alterati. "
               "L'aggiornamento non è stato installato.")
        .arg(names.join(QStringLiteral(", ")));
}

QByteArray readSignature(const QString& path)
{
    // A missing, unreadable or oversized signature becomes empty bytes and is passed on to the
    // verifier as such.
    return core::WholeFile::read(path, nullptr, MaxSignatureBytes).value_or(QByteArray());
}

} // namespace

const QString UpdateCheck::NoUpdateText =
    QStringLiteral("Non ci sono nuovi aggiornamenti, oppure non è stato possibile contattare il server.");

// The stall limit is given to the downloader in milliseconds, read from [Update] TimeoutSeconds
// through stallTimeoutSeconds.
UpdateCheck::UpdateCheck(QWidget* owner) : m_owner(owner), m_downloader(std::make_unique<Downloader>(owner))
{
    m_downloader->setStallTimeout(stallTimeoutSeconds(setting("TimeoutSeconds", QString())) * 1000);
}

// The text is trimmed before parsing. Examples: "" gives the default silently; "30" gives 30; "0"
// or "abc" give the default; a value above the maximum is clamped to MaxStallTimeoutSeconds. The
// last three also log a warning.
int UpdateCheck::stallTimeoutSeconds(const QString& text)
{
    if (text.isEmpty())
        return DefaultStallTimeoutSeconds;
    bool ok = false;
    const qlonglong given = text.trimmed().toLongLong(&ok);
    // Below one second nothing could ever arrive; beyond the upper bound the milliseconds of the network
    // layer's timer overflow (a negative interval, or none at all).
    const int taken = !ok || given < MinStallTimeoutSeconds ? DefaultStallTimeoutSeconds
                      : given > MaxStallTimeoutSeconds      ? MaxStallTimeoutSeconds
                                                            : int(given);
    // The warning is logged only when text was given and could not be taken as it stands.
    if (!ok || taken != given)
        qWarning("Controllo degli aggiornamenti: TimeoutSeconds=%s della sezione [Update] non è un numero di "
                 "secondi da %d a %d; si attendono %d secondi.",
                 qPrintable(text), MinStallTimeoutSeconds, MaxStallTimeoutSeconds, taken);
    return taken;
}

UpdateCheck::~UpdateCheck()
{
    // A started installer may still need its files; otherwise nothing of this check is left behind.
    if (!m_folder.isEmpty() && !m_started)
        QDir(m_folder).removeRecursively();
}

// On a false result the message box shows what fail() recorded; refused() chooses the warning icon
// instead of the information one. A true result (user said no, or the action ran) shows nothing
// here.
void UpdateCheck::CheckUpdateExecute(QWidget* mainWindow)
{
    UpdateCheck check(mainWindow);
    const QString url = setting("DescriptorUrl", QLatin1String(DefaultDescriptorUrl));
    if (!check.RunUpdate(url, QLatin1String(DescriptorName), QLatin1String(ProductVersion)))
        MessageBox::show(check.refused() ? MessageBox::Warning : MessageBox::Information,
                         MessageBox::applicationTitle(), check.failureMessage());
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

// Strict comparison: an offered version equal to the current one is not newer, so CheckDescriptor
// returns false for it.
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

// These rules keep m_folder + name directly inside the check's folder: no separators, no NUL, and
// no "." or "..".
bool UpdateCheck::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && name != QLatin1String(".") && name != QLatin1String("..");
}

// An empty result means the platform gave no cache location, and makeFolder reports it.
QString UpdateCheck::downloadRoot()
{
    // Beside the user's ~/.config/Tutelio and ~/.local/share/Tutelio, with the same name.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString()
                           : cache + QLatin1String("/Tutelio/") + QLatin1String(DownloadSubfolder);
}

// The descriptor file is opened again on every call. Values are cut to MaxValueLength characters
// so an oversized entry cannot grow messages or names.
QString UpdateCheck::descriptorValue(const char* section, const char* key, const QString& def) const
{
    return core::SettingsFile(m_descriptor)
        .readString(QLatin1String(section), QLatin1String(key), def)
        .left(MaxValueLength);
}

// A missing, empty or non-integer value yields def.
qint64 UpdateCheck::descriptorInteger(const char* section, const char* key, qint64 def) const
{
    return parseInteger(descriptorValue(section, key, QString())).value_or(def);
}

// m_failure holds the text meant for the user; the detail goes only to the log. It always returns
// false, so callers can write return fail(...).
bool UpdateCheck::fail(const QString& message, const QString& detail)
{
    m_failure = message;
    qWarning("Controllo degli aggiornamenti: %s (%s)", qPrintable(message), qPrintable(detail));
    return false;
}

// Refused URLs, oversized files and unwritable targets get their own messages. Every other kind,
// including a cancel or a server error, reports NoUpdateText, so an unreachable server reads like
// no update.
bool UpdateCheck::downloadFailed(const QString& what)
{
    const Downloader::FailureInfo& failure = m_downloader->failure();
    const QString name = QFileInfo(failure.target).fileName();
    const QString detail = QStringLiteral("%1 da %2: %3").arg(what, failure.url, failure.detail);
    switch (failure.kind) {
    case Downloader::Failure::RefusedUrl:
        return fail(QStringLiteral("L'indirizzo da cui scaricare %1 non è ammesso (si scarica solo con "
                                   "https): l'aggiornamento è stato rifiutato.")
                        .arg(quoted(name)),
                    detail);
    case Downloader::Failure::TooLarge:
        return fail(QStringLiteral("Il file %1 è più grande dei %2 byte attesi: lo scaricamento è stato "
                                   "interrotto e l'aggiornamento non è stato installato.")
                        .arg(quoted(name), bytes(failure.limit)),
                    detail);
    case Downloader::Failure::CannotWrite:
        return fail(QStringLiteral("Impossibile scrivere il file %1: %2.")
                        .arg(quoted(failure.target),
                             core::FileError::reason(failure.target, core::FileError::Access::Write)),
                    detail);
    case Downloader::Failure::None:
    case Downloader::Failure::Cancelled:
    case Downloader::Failure::NoAnswer:
    case Downloader::Failure::ServerError:
        break;
    }
    return fail(NoUpdateText, detail);
}

// Answering No returns true, so CheckUpdateExecute shows nothing. Every later failure returns
// false with m_failure set.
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
    if (!m_downloader->downloadFiles()) {
        // A file whose signature the server does not have is a file without a valid signature: it goes.
        const Downloader::FailureInfo& failure = m_downloader->failure();
        if (failure.kind == Downloader::Failure::ServerError &&
            failure.target.endsWith(QLatin1String(SignatureSuffix))) {
            // sizeof counts the array's terminating zero, so subtracting one gives the suffix's
            // length; chopping it from the signature's path gives the listed file's path.
            const QString file = failure.target.chopped(qsizetype(sizeof(SignatureSuffix)) - 1);
            QFile::remove(file);
            return fail(filesRefusedText({quoted(QFileInfo(file).fileName())}),
                        QStringLiteral("firma assente, %1: %2").arg(failure.url, failure.detail));
        }
        return downloadFailed(QStringLiteral("file dell'aggiornamento"));
    }
    if (!verifyFiles())
        return false;
    return RunUpdateAction();
}

bool UpdateCheck::makeFolder()
{
    const QString root = downloadRoot();
    const auto failed = [&](const QString& detail) {
        return fail(
            QStringLiteral("Impossibile creare la cartella degli aggiornamenti %1.").arg(quoted(root)),
            detail);
    };
    if (root.isEmpty())
        return failed(QStringLiteral("nessuna cartella della cache"));
    // Owner only, so that nobody can swap a file between its check and its start.
    if (!QDir().mkpath(root) || !QFile::setPermissions(root, OwnerOnly))
        return failed(root);
    // Folders kept for an installer of an earlier check: it has long ended. A link is never followed.
    const QDateTime old = QDateTime::currentDateTime().addDays(-LeftoverDays);
    const QFileInfoList left =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& folder : left) {
        if (folder.lastModified() < old)
            QDir(folder.filePath()).removeRecursively();
    }
    // QTemporaryDir fills in the XXXXXX with a unique name. Auto-removal is switched off so the
    // folder outlives this object; the destructor decides when it goes. The trailing '/' lets
    // names be appended directly.
    QTemporaryDir folder(root + QStringLiteral("/controllo-XXXXXX"));
    if (!folder.isValid() || !QFile::setPermissions(folder.path(), OwnerOnly))
        return failed(folder.errorString());
    folder.setAutoRemove(false);
    m_folder = folder.path() + QLatin1Char('/');
    return true;
}

// localName is checked first because it is joined to the folder path. m_offered must be set before
// checkSignedText, which compares it with the signed version. A newversion value that is no
// integer list throws core::Error out of this method.
bool UpdateCheck::CheckDescriptor(const QString& url, const QString& localName, const QString& currentVersion)
{
    if (!isPlainFileName(localName))
        return fail(QStringLiteral("Il nome del descrittore dell'aggiornamento %1 non è ammesso.")
                        .arg(quoted(localName)),
                    QStringLiteral("nome locale del descrittore"));
    m_downloader->setLanguageFile(core::ProgramFolder::file(QStringLiteral("locale/it/italian.ini")));
    m_downloader->setTitle(translated("Aggiornamento..."));
    if (!makeFolder())
        return false;
    QByteArray comment;
    if (!verifyDescriptor(url, localName, comment))
        return false;
    // From here on the text is the maker's: the version compared is the signed one.
    m_offered = ParseVersion(descriptorValue("update", "newversion", QStringLiteral("0")));
    if (!checkSignedText(comment, localName))
        return false;
    return isNewer(m_offered, ParseVersion(currentVersion));
}

// The signature is fetched from the descriptor's URL plus the suffix. A server error means the
// signature is absent, so the descriptor is deleted and refused. Any other download failure is
// reported through downloadFailed.
bool UpdateCheck::verifyDescriptor(const QString& url, const QString& localName, QByteArray& comment)
{
    m_descriptor = m_folder + localName;
    if (!m_downloader->download(url, m_descriptor, MaxDescriptorBytes))
        return downloadFailed(QStringLiteral("descrittore"));
    const QString signaturePath = m_descriptor + QLatin1String(SignatureSuffix);
    const QString refusedText =
        QStringLiteral(
            "Il descrittore dell'aggiornamento %1 non ha superato il controllo della firma del "
            "produttore ed è stato cancellato: potrebbe essere stato alterato. L'aggiornamento non "
            "è stato installato.")
            .arg(quoted(localName));
    if (!m_downloader->download(url + QLatin1String(SignatureSuffix), signaturePath, MaxSignatureBytes)) {
        // The server answered but has no signature to give: an unsigned descriptor, refused as such.
        if (m_downloader->failure().kind != Downloader::Failure::ServerError)
            return downloadFailed(QStringLiteral("firma del descrittore"));
        QFile::remove(m_descriptor);
        return fail(refusedText, QStringLiteral("firma assente, %1: %2")
                                     .arg(m_downloader->failure().url, m_downloader->failure().detail));
    }

    // Read back with the same size cap the download used.
    QString reason;
    const std::optional<QByteArray> read = core::WholeFile::read(m_descriptor, &reason, MaxDescriptorBytes);
    if (!read)
        return fail(QStringLiteral("Impossibile leggere il descrittore dell'aggiornamento %1: %2.")
                        .arg(quoted(m_descriptor), reason),
                    reason);
    const QByteArray& text = *read;

    // Its values are read from the file again after this check: the folder is the user's alone, so what
    // is read then is what was verified here.
    QString why = QStringLiteral("chiave pubblica [Update] PublicKey non valida");
    const std::optional<MinisignVerifier> verifier =
        MinisignVerifier::fromPublicKey(setting("PublicKey", QLatin1String(DefaultPublicKey)));
    if (!verifier || !verifier->verifyData(text, readSignature(signaturePath), &why, &comment)) {
        QFile::remove(m_descriptor);
        return fail(refusedText, why);
    }
    return true;
}

// The comment must carry our tag and a files entry, and its version must equal m_offered. The
// descriptor's sections must then list the same names in the same order. For example, comment
// files=a.exe,b.dat matches file1 of .../a.exe and file2 of .../b.dat, while the swapped order is
// a mismatch. An empty files value matches only a descriptor with no URLs.
bool UpdateCheck::checkSignedText(const QByteArray& comment, const QString& localName)
{
    const QString mismatchText =
        QStringLiteral("La versione o l'elenco dei file del descrittore dell'aggiornamento %1 non "
                       "corrispondono a quelli firmati dal produttore: l'aggiornamento è stato rifiutato.")
            .arg(quoted(localName));
    const QString commentText = QString::fromUtf8(comment);
    const std::optional<QHash<QString, QString>> fields = commentFields(comment);
    if (!fields || !fields->contains(QStringLiteral("files")))
        return fail(mismatchText,
                    QStringLiteral("commento fidato non nel formato atteso: %1").arg(commentText));
    const std::optional<Version> signedVersion = commentVersion(*fields);
    if (!signedVersion || *signedVersion != m_offered)
        return fail(mismatchText, QStringLiteral("versione %1 nel testo, commento fidato: %2")
                                      .arg(versionText(m_offered), commentText));

    // A missing or malformed count is 0. That passes here but stops QueueUpdateFiles later.
    m_count = descriptorInteger("files", "count", 0);
    if (m_count > MaxFiles)
        return fail(QStringLiteral("Il descrittore dell'aggiornamento elenca %1 file, più dei %2 ammessi: "
                                   "l'aggiornamento è stato rifiutato.")
                        .arg(m_count)
                        .arg(MaxFiles),
                    QStringLiteral("count=%1").arg(m_count));
    m_listed.clear();
    const QString descriptorName = QFileInfo(m_descriptor).fileName();
    QSet<QString> names{descriptorName, descriptorName + QLatin1String(SignatureSuffix)};
    QStringList listedNames;
    for (qint64 i = 1; i <= m_count; ++i) {
        const QByteArray section = QStringLiteral("file%1").arg(i).toLatin1();
        const QString url = descriptorValue(section.constData(), "url", QString());
        // Sections without url are skipped, so they are neither downloaded nor compared with the
        // signed list.
        if (url.isEmpty())
            continue;
        const QString name = UrlFileName(url);
        const QString signature = name + QLatin1String(SignatureSuffix);
        // A name that would leave the folder, or land on another file of this check, is refused.
        if (!isPlainFileName(name) || names.contains(name) || names.contains(signature))
            return fail(QStringLiteral("Il descrittore dell'aggiornamento indica un nome di file non ammesso "
                                       "(%1): l'aggiornamento è stato rifiutato.")
                            .arg(quoted(name)),
                        QStringLiteral("[%1] url=%2")
                            .arg(QString::fromLatin1(section), QUrl(url).toString(QUrl::RemoveUserInfo)));
        // The names set also holds the descriptor and its signature, so no listed file or
        // signature can overwrite them or each other.
        names << name << signature;
        listedNames << name;
        m_listed.append({url, descriptorInteger(section.constData(), "filesize", 0), name, signature});
    }
    const QString files = fields->value(QStringLiteral("files"));
    if (listedNames != (files.isEmpty() ? QStringList() : files.split(QLatin1Char(','))))
        return fail(mismatchText, QStringLiteral("file %1 nel testo, commento fidato: %2")
                                      .arg(listedNames.join(QLatin1Char(',')), commentText));
    return true;
}

// Clearing first keeps the queue to this descriptor's files only. Each file is queued with the
// size the descriptor gives it, and its signature with MaxSignatureBytes.
bool UpdateCheck::QueueUpdateFiles()
{
    m_downloader->clearFiles();
    if (m_count <= 0)
        return fail(NoUpdateText, QStringLiteral("nessun file da scaricare (count=%1)").arg(m_count));
    for (const Listed& listed : std::as_const(m_listed)) {
        m_downloader->addFile(listed.url, m_folder + listed.name, listed.size);
        m_downloader->addFile(listed.url + QLatin1String(SignatureSuffix), m_folder + listed.signature,
                              MaxSignatureBytes);
    }
    return true;
}

// One verifier serves every file. Every file is checked, even after a failure, so the message
// names all the refused ones. Only names that pass enter m_verified, which RunUpdateAction
// requires of the program to start.
bool UpdateCheck::verifyFiles()
{
    m_verified.clear();
    const std::optional<MinisignVerifier> verifier =
        MinisignVerifier::fromPublicKey(setting("PublicKey", QLatin1String(DefaultPublicKey)));
    QStringList failed;
    QStringList reasons;
    for (const Listed& listed : std::as_const(m_listed)) {
        QString why = QStringLiteral("chiave pubblica [Update] PublicKey non valida");
        QByteArray comment;
        if (verifier && verifier->verifyFile(m_folder + listed.name,
                                             readSignature(m_folder + listed.signature), &why, &comment)) {
            // A signature of ours for another release, or another file, proves nothing about this one.
            const std::optional<QHash<QString, QString>> fields = commentFields(comment);
            // The signature alone is not enough: its comment must name this very file and the
            // offered version. Otherwise a genuine signature of another file or release could be
            // reused.
            if (fields && commentVersion(*fields) == m_offered &&
                fields->value(QStringLiteral("file")) == listed.name) {
                m_verified.insert(listed.name);
                continue;
            }
            why = QStringLiteral("il commento fidato \"%1\" non è di questo file nella versione %2")
                      .arg(QString::fromUtf8(comment), versionText(m_offered));
        }
        // Nothing unverified stays where it could be started.
        QFile::remove(m_folder + listed.name);
        failed << quoted(listed.name);
        reasons << listed.name + QLatin1String(": ") + why;
    }
    if (failed.isEmpty())
        return true;
    return fail(filesRefusedText(failed), reasons.join(QStringLiteral("; ")));
}

// runafter is used only when appupdate is non-zero; otherwise a non-empty msg is shown. With
// neither, nothing happens and the check still succeeds.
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
        const QString name = arguments.isEmpty() ? QString() : arguments.takeFirst();
        if (!isPlainFileName(name))
            return fail(QStringLiteral("Il descrittore dell'aggiornamento indica un programma da avviare non "
                                       "ammesso (%1): non è stato avviato nulla.")
                            .arg(quoted(name)),
                        QStringLiteral("runafter=%1").arg(runAfter));
        // A name can be plain and still not be one of the files that passed verifyFiles; only
        // verified files may be started.
        if (!m_verified.contains(name))
            return fail(QStringLiteral("Il programma da avviare indicato dal descrittore dell'aggiornamento "
                                       "(%1) non è tra i file scaricati e verificati: non è stato avviato "
                                       "nulla.")
                            .arg(quoted(name)),
                        QStringLiteral("runafter=%1").arg(runAfter));
        const QString program = m_folder + name;
        if (!QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return fail(
                QStringLiteral("Impossibile rendere avviabile il file %1: %2.")
                    .arg(quoted(program), core::FileError::reason(program, core::FileError::Access::Write)),
                program);
        // With silentrestart the installer runs detached and the owner window is closed once it
        // has started. Otherwise the program waits here for it to end.
        if (silentRestart) {
            if (QProcess::startDetached(program, arguments, m_folder)) {
                m_started = true;
                if (m_owner)
                    m_owner->close();
            }
        } else {
            // Set before the wait, so the destructor keeps the folder for the installer's files.
            m_started = true;
            RunAndWait(program, arguments, m_folder);
        }
    } else if (!message.isEmpty()) {
        MessageBox::show(MessageBox::Information, MessageBox::applicationTitle(), message);
    }
    return true;
}

// The installer's output goes to this program's own channels, and its standard input reads the
// null device so it never waits on the terminal.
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
    // Only a failed start quits the loop here; for every other outcome the loop waits for
    // finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start();
    // A start that fails at once can signal before the loop runs, and that quit would be lost; the
    // state check keeps exec from waiting forever.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
}
