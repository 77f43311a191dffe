#pragma once

#include "Error.h"

#include <QString>

class QFileDevice;

namespace core {

// The Italian wording of a file that could not be read or written, for every reader and writer that
// reports one. The system's own reason (QFileDevice::errorString()) is English or follows the C library's
// locale, so the cause is found again from what the disk shows after the failure: what is at the path,
// whether its folder exists, what the permissions allow, and the device's error code for a full disk.
class FileError
{
public:
    enum class Access
    {
        Read,
        Write
    };

    enum class Cause
    {
        Missing,       // nothing at the path (read)
        MissingFolder, // the folder that should hold the file is not there (write)
        IsFolder,      // the path names a folder
        NoPermission,  // the file or its folder does not let this user in
        FolderLocked,  // the file may be written but its folder may not (write): no copy can be made
                       // beside it, and the file is never written over in place
        DiskFull,      // the device reported that no space is left (write)
        Other          // none of the above: the system's reason is all there is
    };

    // Why `path` could not be read or written. `device` is the file object that failed, if any: only its
    // error code is read, to tell a full disk apart.
    static Cause cause(const QString& path, Access access, const QFileDevice* device = nullptr);

    // The reason as the end of a sentence ("il file non esiste"), without a final full stop. For Other it
    // names the operation and adds the system's own text, when there is one, in parentheses.
    static QString reason(const QString& path, Access access, const QFileDevice* device = nullptr);

    // "Impossibile leggere il file "PATH": REASON" and its writing twin, for the file that failed; the
    // path is the one the file was opened with (for a QSaveFile, the target).
    static Error cannotRead(const QFileDevice& file);
    static Error cannotWrite(const QFileDevice& file);
};

} // namespace core
