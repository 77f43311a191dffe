#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole file `path` through a temporary file that replaces it only once everything
// is written (directly where the folder does not allow that); a failure leaves the old file as it was.
// Throws core::Error with an Italian message naming the file.
void writeFile(const QString& path, const QByteArray& bytes);
