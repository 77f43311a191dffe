#pragma once

#include "core/FileRights.h"

#include <QString>
#include <functional>

class QIODevice;

// The file the tool writes: through a temporary file beside the target (QSaveFile), renamed over the target
// at the end, so that the target is either left as it was or replaced by the whole new file.
//
// SIGTERM, SIGINT and SIGHUP end the tool at once, as the system's default would, but never leave a
// temporary file behind: a named one being written is removed first (one without a name, where the file
// system allows it, goes with the process). Should its name be unknown (no /proc), a signal waits for the end
// of the write, which is then thrown away.
class OutputFile
{
public:
    // Installs the handlers. Call it first, before the database engine is used: the engine then passes the
    // signals on to them instead of shutting its connections down.
    static void installSignalHandlers();

    // Lets `fill` write the new contents and puts them in place. Throws core::Error naming the file when it
    // cannot be written; a core::Error of `fill` says why. With OwnerOnly the file is made owner-only before
    // `fill` writes a byte, whatever rights the target had (and refused when that fails).
    static void write(const QString& path, const std::function<void(QIODevice&)>& fill,
                      core::FileRights::Readers readers = core::FileRights::Readers::AsUmask);
};
