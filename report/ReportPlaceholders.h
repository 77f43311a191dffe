#pragma once

#include <QString>
#include <functional>

class QTextDocument;

namespace report {

// The placeholders of a report's text: "[NAME]", NAME made of letters, digits and underscores, found in the
// text as it reads, whatever formatting changes or bookmark markers (RtfTextFormat::BookmarkObject) lie
// inside the brackets. Bracketed text of any other shape ("[a b]", "[]") is not a placeholder and stays.
class ReportPlaceholders
{
public:
    // The text of a placeholder, given its name as written (without the markers).
    using Lookup = std::function<QString(const QString& name)>;

    // Whether `name` is a placeholder's name: not empty, letters, digits and underscores only.
    static bool isName(QStringView name);

    // Replaces every placeholder whose "[" lies in [from, to) of `document` with its text, in the character
    // format of the "[" without field properties (the value is plain text, not a field's result); bookmark
    // markers inside the brackets are kept right after the value. Returns the end of the range after the
    // replacements.
    static int resolve(QTextDocument& document, int from, int to, const Lookup& lookup);
};

} // namespace report
