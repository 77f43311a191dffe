#pragma once

#include "core/FileRights.h"

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole file `path` through a temporary file that replaces it only once everything
// is written (directly where the folder does not allow that); a failure leaves the old file as it was.
// Throws core::Error with an Italian message naming the file.
// With OwnerOnly the file written is readable by its owner only, whatever rights the old one had; a file
// whose rights cannot be set so is not written.
void writeFile(const QString& path, const QByteArray& bytes,
               core::FileRights::Readers readers = core::FileRights::Readers::AsUmask);
