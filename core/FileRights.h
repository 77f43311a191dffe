#pragma once

#include <QString>

class QFileDevice;

namespace core {

// Access rights of the files that hold passwords: the settings file (the titolare's) and the database files
// (every person's), and the list of users and passwords.
class FileRights
{
public:
    // Who may read a file we write: whom the umask lets in, or its owner only (a file that holds passwords).
    enum class Readers
    {
        AsUmask,
        OwnerOnly
    };

    // Takes the rights of group and others away from the regular file at `path` when it has any, keeping
    // the owner's. Only a file of the running user is changed; a missing file, another user's file or one
    // that cannot be changed (a read-only medium) is left as it is and the failure is logged: the rights are
    // a protection, never a reason to refuse the file. True when the file is now owner-only.
    static bool keepOwnerOnly(const QString& path);

    // Makes `file`, just opened for writing, readable and writable by its owner only, before a byte of it is
    // written: for a new file that holds passwords. On a QSaveFile this is the temporary file (or the target
    // itself, where it is written directly), so the file that takes the target's place has these rights too,
    // whatever the target had. A failure is logged, as above. True when the rights are set.
    static bool keepOwnerOnly(QFileDevice& file);
};

} // namespace core
