#include "WriteFile.h"

#include "core/Error.h"

#include <QSaveFile>

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw core::Error(
            QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, file.errorString()));
}
