#pragma once

#include <QString>

namespace core {

// Every data file the program opens beside itself is the program folder plus a relative path written with
// "/" ("db/privacydb.fdb"). The folder is the running executable's, always with its trailing separator.
class ProgramFolder
{
public:
    static QString path();
    static QString file(const QString& relative);

    // The running executable's full path (the settings file is derived from it).
    static QString executablePath();

    // Tests and tools point the program folder elsewhere; an empty text goes back to the executable's.
    static void setOverride(const QString& folder, const QString& executableName = QString());
};

} // namespace core
