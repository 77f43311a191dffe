#pragma once

#include "core/FileRights.h"

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole file `path` through a temporary file beside it that replaces it only once
// everything is written: a failure, a kill or a power cut leaves the old file or the new one, whole. Where
// the folder allows no temporary file (a writable file in a read-only shared folder) the save is refused,
// naming the folder: writing over the only copy in place would leave it cut by any interruption.
// Throws core::Error with an Italian message naming the file.
// With OwnerOnly the file written is readable by its owner only, whatever rights the old one had; a file
// whose rights cannot be set so is not written.
void writeFile(const QString& path, const QByteArray& bytes,
               core::FileRights::Readers readers = core::FileRights::Readers::AsUmask);
