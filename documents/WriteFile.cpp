#include "WriteFile.h"

#include "core/FileError.h"

#include <QSaveFile>

void writeFile(const QString& path, const QByteArray& bytes, core::FileRights::Readers readers)
{
    // No direct-write fallback: that is the in-place write refused above.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        (readers == core::FileRights::Readers::OwnerOnly && !core::FileRights::keepOwnerOnly(file)) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw core::FileError::cannotWrite(file);
}
