#include "WriteFile.h"

#include "core/FileError.h"

#include <QSaveFile>

void writeFile(const QString& path, const QByteArray& bytes)
{
    // No direct-write fallback: that is the in-place write refused above.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw core::FileError::cannotWrite(file);
}
