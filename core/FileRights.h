#pragma once

#include <QString>

namespace core {

// Access rights of the files that hold passwords: the settings file (the titolare's) and the database files
// (every person's).
class FileRights
{
public:
    // Takes the rights of group and others away from the regular file at `path` when it has any, keeping
    // the owner's. Only a file of the running user is changed; a missing file, another user's file or one
    // that cannot be changed (a read-only medium) is left as it is and the failure is logged: the rights are
    // a protection, never a reason to refuse the file. True when the file is now owner-only.
    static bool keepOwnerOnly(const QString& path);
};

} // namespace core
