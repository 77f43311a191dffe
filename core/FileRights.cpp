/*
 * Narrows a password file's rights to its owner, either by path through stat() and chmod() or on
 * an open QFileDevice through Qt; both log a failed change with qWarning() and return false
 * instead of stopping the caller.
 */
#include "FileRights.h"

#include <QFile>
#include <QFileDevice>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

bool FileRights::keepOwnerOnly(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // No group or other bits: already owner-only, so nothing is changed.
    if ((st.st_mode & 0077) == 0)
        return true;
    if (st.st_uid != ::geteuid())
        return false;
    // Masking with 0700 keeps only the owner's bits, so 0644 becomes 0600; set-id and sticky bits
    // go too.
    if (::chmod(native.constData(), st.st_mode & 0700) != 0) {
        qWarning("Impossibile togliere ad altri utenti l'accesso a %s: %s", native.constData(),
                 std::strerror(errno));
        return false;
    }
    return true;
}

bool FileRights::keepOwnerOnly(QFileDevice& file)
{
    // On the open descriptor: the temporary file of a QSaveFile may have no name yet.
    if (file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    qWarning("Impossibile togliere ad altri utenti l'accesso a %s: %s", qPrintable(file.fileName()),
             qPrintable(file.errorString()));
    return false;
}

} // namespace core
