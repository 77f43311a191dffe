#pragma once

#include <QString>

namespace richtext {

// Character formatting as set directly in the text (formatting that comes from a style is not resolved).
struct RtfCharFormat
{
    QString fontName;    // "" when the font table has no entry for the font number
    int halfPoints = 24; // \fs: 24 is 12 pt, the RTF default
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool isProtected = false;
    bool hidden = false;

    friend bool operator==(const RtfCharFormat&, const RtfCharFormat&) = default;
};

} // namespace richtext
