/*
 * Maps a path's lower-cased extension to one of six document formats; any other extension, or
 * none, gives nothing.
 */
#include "DocumentFormat.h"

#include <QFileInfo>

namespace core {

std::optional<DocumentFormat::Format> DocumentFormat::of(const QString& path)
{
    // suffix() is the text after the last dot of the file name, so "a.b.PDF" gives "pdf".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    if (suffix == QLatin1String("rtf"))
        return Format::Rtf;
    if (suffix == QLatin1String("odt"))
        return Format::Odt;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return Format::Html;
    if (suffix == QLatin1String("ods"))
        return Format::Ods;
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    return std::nullopt;
}

} // namespace core
