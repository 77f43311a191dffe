#include "WriteFile.h"

#include "core/FileError.h"

#include <QSaveFile>

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw core::FileError::cannotWrite(file);
}
