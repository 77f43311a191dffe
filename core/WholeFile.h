#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace core {

// Every file the program reads into memory at once (settings, layouts, letters, the template, scripts)
// is read here. Only a regular file is read, and only up to a size cap: a name that leads to a device
// (/dev/zero, a terminal), a pipe or a socket would otherwise be read without end, or block the program
// until someone writes to it.
class WholeFile
{
public:
    // The largest file read whole: the template with its pictures stays far below it.
    static constexpr qint64 kMaxBytes = qint64(64) * 1024 * 1024;

    // The content of `path`, or nothing with the reason in `reason` as the end of a sentence ("è una pipe,
    // non un file"), in FileError's wording. A file that grows past `maxBytes` while it is read is refused
    // like one that was too large from the start.
    static std::optional<QByteArray> read(const QString& path, QString* reason, qint64 maxBytes = kMaxBytes);

    // As read(), throwing "Impossibile leggere il file "PATH": REASON".
    static QByteArray readOrThrow(const QString& path, qint64 maxBytes = kMaxBytes);

    // Why `path`, which exists, is not a regular file ("è una pipe, non un file"), following links; empty
    // for a regular file or a path that does not exist.
    static QString notARegularFile(const QString& path);

    // "64 MB": a cap as the messages say it.
    static QString sizeText(qint64 bytes);
};

} // namespace core
