#include "ProgramFolder.h"

#include "Error.h"
#include "FileError.h"
#include "FileRights.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace core {

namespace {

QString g_folder;
QString g_executableName;
std::optional<bool> g_shared;

// The name of the user's folders, as the desktop shows it in file dialogs.
const QString kUserFolderName = QStringLiteral("Tutelio");

QString withSeparator(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A base directory of the XDG standard: the variable when it holds an absolute path (relative ones
// are invalid and to be ignored), the default below the home folder otherwise.
QString xdgHome(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return withSeparator(value);
    return withSeparator(QDir::homePath()) + QLatin1String(fallback);
}

QString configFolder()
{
    return xdgHome("XDG_CONFIG_HOME", ".config/") + kUserFolderName + QLatin1Char('/');
}

// Creates `folder` and the missing folders above it, each the owner's only (as the XDG standard asks
// of the base folders it creates).
void makeFolder(const QString& folder)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(folder); !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    for (const QString& step : std::as_const(missing))
        QDir().mkdir(step, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("Impossibile creare la cartella \"%1\": %2")
                        .arg(QDir::toNativeSeparators(folder),
                             FileError::reason(folder, FileError::Access::Write)));
}

} // namespace

QString ProgramFolder::path()
{
    return withSeparator(g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder);
}

QString ProgramFolder::file(const QString& relative)
{
    if (isShared()) {
        const QString own = dataFile(relative);
        if (QFileInfo::exists(own))
            return own;
    }
    return path() + QDir::fromNativeSeparators(relative);
}

bool ProgramFolder::isShared()
{
    if (g_shared)
        return *g_shared;
    // access() asks the system the question itself: rights, ACLs and read-only mounts alike
    return ::access(QFile::encodeName(path()).constData(), W_OK) != 0;
}

QString ProgramFolder::dataPath()
{
    return isShared() ? xdgHome("XDG_DATA_HOME", ".local/share/") + kUserFolderName + QLatin1Char('/') : path();
}

QString ProgramFolder::dataFile(const QString& relative)
{
    return dataPath() + QDir::fromNativeSeparators(relative);
}

QString ProgramFolder::settingsFile(const QString& name)
{
    if (!isShared())
        return path() + name;
    return configFolder() + name;
}

void ProgramFolder::prepareUserFolders()
{
    if (!isShared())
        return;
    makeFolder(configFolder());
    makeFolder(dataPath());
    makeFolder(dataFile(QStringLiteral("db")));
    makeFolder(dataFile(QStringLiteral("dps")));
    const QDir shipped(path() + QStringLiteral("db"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.fdb")}, QDir::Files)) {
        const QString own = dataFile(QStringLiteral("db/") + name);
        if (QFileInfo::exists(own))
            continue;
        // Copied aside and renamed, so that a copy cut short is never taken for the user's database.
        const QString partial = own + QStringLiteral(".part");
        QFile::remove(partial);
        QFile source(shipped.filePath(name));
        bool copied = source.copy(partial);
        if (copied) {
            FileRights::keepOwnerOnly(partial);
            copied = QFile::rename(partial, own);
        }
        if (!copied) {
            QFile::remove(partial);
            throw FileError::cannotWrite(QFile(own));
        }
    }
}

QString ProgramFolder::executablePath()
{
    if (g_folder.isEmpty())
        return QCoreApplication::applicationFilePath();
    const QString name = g_executableName.isEmpty()
                             ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                             : g_executableName;
    return path() + name;
}

void ProgramFolder::setOverride(const QString& folder, const QString& executableName, std::optional<bool> shared)
{
    g_folder = folder;
    g_executableName = executableName;
    g_shared = shared;
}

} // namespace core
