#pragma once

#include <QString>
#include <optional>

namespace core {

// The file formats a document is written in, as the file name's extension tells them. The windows' export,
// tutelio-genera and tutelio-impagina all read an output path this way, so that one name means one format
// everywhere (QtCore only: tutelio-genera links nothing more).
class DocumentFormat
{
public:
    enum class Format
    {
        Pdf,
        Rtf,
        Odt,
        Html,
        Ods,
        Csv,
    };

    // The format of a file name's extension (case ignored; ".htm" is HTML); nothing for any other, and for a
    // name without one.
    static std::optional<Format> of(const QString& path);
};

} // namespace core
