#pragma once

#include <QByteArray>
#include <QString>

namespace richtext {

struct RtfNode;

// Text between QString and RTF in Windows-1252 (the code page of the templates and letters).
class RtfTextCodec
{
public:
    // The character of a Windows-1252 byte.
    static QChar decode(uchar byte);

    // `text` as RTF text: "\", "{" and "}" escaped; bytes from 0x80 as "\'hh"; characters Windows-1252 lacks
    // as "{\uc1\uN ?}" (self-contained, whatever \uc is in effect where it lands; "?" is what readers without
    // Unicode show); "\n" as \line and "\t" as \tab; "\r" dropped; other control characters as "\'hh".
    // The result never ends with a bare control word.
    static QByteArray encode(QStringView text);

    // The text of a group and its nested groups, destinations ("{\*...}") left out: "\'hh", "\uN" (with
    // its fallback skipped), escaped braces and backslashes decoded; other control words ignored. For names
    // and instructions: bookmark names, field instructions, font names.
    static QString textOf(const RtfNode* group);
};

} // namespace richtext
