#include "FileError.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

namespace core {

namespace {

// A folder that cannot be searched hides whatever lies below it: stat() fails there as if nothing existed.
// The nearest ancestor that can be seen tells whether "missing" is really "not allowed".
bool hiddenByFolder(const QString& path)
{
    QFileInfo ancestor(QFileInfo(path).absolutePath());
    while (!ancestor.exists()) {
        const QString up = ancestor.absolutePath();
        if (up == ancestor.absoluteFilePath())
            return false;
        ancestor.setFile(up);
    }
    return ancestor.isDir() && !ancestor.isExecutable();
}

} // namespace

FileError::Cause FileError::cause(const QString& path, Access access, const QFileDevice* device)
{
    const QFileInfo file(path);
    if (file.isDir())
        return Cause::IsFolder;
    if (access == Access::Read) {
        if (!file.exists())
            return hiddenByFolder(path) ? Cause::NoPermission : Cause::Missing;
        if (!file.isReadable())
            return Cause::NoPermission;
        return Cause::Other;
    }
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return hiddenByFolder(path) ? Cause::NoPermission : Cause::MissingFolder;
    // Qt reports a full disk (ENOSPC) as a resource error; so is a process out of file handles (EMFILE) at
    // open, which a program holding a handful of files does not meet.
    if (device && device->error() == QFileDevice::ResourceError)
        return Cause::DiskFull;
    // A new file needs a writable folder, and so does a save that writes aside and renames.
    if (file.exists() && !file.isWritable())
        return Cause::NoPermission;
    if (!folder.isWritable())
        return file.exists() ? Cause::FolderLocked : Cause::NoPermission;
    return Cause::Other;
}

QString FileError::reason(const QString& path, Access access, const QFileDevice* device)
{
    const bool reading = access == Access::Read;
    switch (cause(path, access, device)) {
    case Cause::Missing:
        return QStringLiteral("il file non esiste");
    case Cause::MissingFolder:
        return QStringLiteral("la cartella \"%1\" non esiste")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    case Cause::IsFolder:
        return QStringLiteral("è una cartella, non un file");
    case Cause::NoPermission:
        return reading ? QStringLiteral("non si hanno i permessi per leggerlo")
                       : QStringLiteral("non si hanno i permessi per scriverlo");
    case Cause::FolderLocked:
        return QStringLiteral(
                   "la cartella \"%1\" non permette di creare file, e il file non viene riscritto "
                   "direttamente perché un'interruzione lo lascerebbe troncato; salvarlo in un'altra "
                   "cartella")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    case Cause::DiskFull:
        return QStringLiteral("il disco è pieno");
    case Cause::Other:
        break;
    }
    QString text = reading ? QStringLiteral("errore di lettura") : QStringLiteral("errore di scrittura");
    const QString system = device ? device->errorString().trimmed() : QString();
    // QIODevice's placeholder for "no error recorded" says nothing the user could act on.
    if (!system.isEmpty() && device->error() != QFileDevice::NoError)
        text += QStringLiteral(" (%1)").arg(system);
    return text;
}

Error FileError::cannotRead(const QFileDevice& file)
{
    return Error(
        QStringLiteral("Impossibile leggere il file \"%1\": %2")
            .arg(QDir::toNativeSeparators(file.fileName()), reason(file.fileName(), Access::Read, &file)));
}

Error FileError::cannotWrite(const QFileDevice& file)
{
    return Error(
        QStringLiteral("Impossibile scrivere il file \"%1\": %2")
            .arg(QDir::toNativeSeparators(file.fileName()), reason(file.fileName(), Access::Write, &file)));
}

} // namespace core
