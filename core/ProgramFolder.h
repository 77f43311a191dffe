#pragma once

#include <QString>
#include <optional>

namespace core {

// Every data file the program opens beside itself is the program folder plus a relative path written with
// "/" ("db/privacydb.fdb"). The folder is the running executable's, always with its trailing separator.
//
// An installed program folder is read-only and shared by the users of the computer. Then each user has a
// folder of their own with the same layout for what the program writes, `$XDG_DATA_HOME/Tutelio/`
// (~/.local/share/Tutelio/), and the settings file goes to `$XDG_CONFIG_HOME/Tutelio/` (~/.config/Tutelio/).
// A writable program folder (a build folder, a copy on a USB stick) keeps everything beside the program.
class ProgramFolder
{
public:
    // The program folder: the files shipped with the program.
    static QString path();
    // Where `relative` is read from: the user's copy when the program folder is shared and the user's
    // folder holds one (a database, an edited template), otherwise the shipped file.
    static QString file(const QString& relative);

    // Whether the program folder is read-only for this user, so that the user's folders hold what it writes.
    static bool isShared();
    // The folder the program writes its files into, with the program folder's layout and a trailing
    // separator: the program folder itself unless it is shared.
    static QString dataPath();
    // Where `relative` is written: dataPath() plus the relative path. The folders on the way may not exist yet.
    static QString dataFile(const QString& relative);
    // The settings file named `name`: beside the program, or in the user's configuration folder when the
    // program folder is shared.
    static QString settingsFile(const QString& name);

    // Makes the user's folders of a shared program folder ready, owner-only: the data folder with its "db"
    // and "dps" folders, the configuration folder, and a copy of every shipped database the user does not
    // have yet. Nothing to do for a
    // writable program folder. Throws core::Error (Italian) when a folder or a copy cannot be made.
    static void prepareUserFolders();

    // The running executable's full path.
    static QString executablePath();

    // Tests and tools point the program folder elsewhere; an empty text goes back to the executable's.
    // `shared` decides isShared() instead of the folder's rights (root may write anywhere).
    static void setOverride(const QString& folder, const QString& executableName = QString(),
                            std::optional<bool> shared = std::nullopt);
};

} // namespace core
