#include "ReportPlaceholders.h"

#include "richtext/qt/RtfTextFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace report {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The character format of the character at `position`.
QTextCharFormat formatAt(QTextDocument& document, int position)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

struct Placeholder
{
    int open = 0;  // position of "["
    int close = 0; // position after "]"
    QString name;
    std::vector<QTextCharFormat> markers; // bookmark markers inside, in order
};

} // namespace

bool ReportPlaceholders::isName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

int ReportPlaceholders::resolve(QTextDocument& document, int from, int to, const Lookup& lookup)
{
    std::vector<Placeholder> found;
    // blocks in document order, table cells included; a placeholder never crosses a block
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QString text = block.text();
        const int base = block.position();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QLatin1Char('[') || base + i < from || base + i >= to)
                continue;
            Placeholder placeholder;
            qsizetype j = i + 1;
            for (; j < text.size(); ++j) {
                const QChar c = text[j];
                if (isNameChar(c)) {
                    placeholder.name += c;
                    continue;
                }
                if (c != QChar::ObjectReplacementCharacter)
                    break;
                // a bookmark marker is invisible and belongs to no name; a picture ends it
                const QTextCharFormat marker = formatAt(document, int(base + j));
                if (marker.objectType() != richtext::RtfTextFormat::BookmarkObject)
                    break;
                placeholder.markers.push_back(marker);
            }
            if (j >= text.size() || text[j] != QLatin1Char(']') || placeholder.name.isEmpty())
                continue; // the next "[" may still open one
            placeholder.open = int(base + i);
            placeholder.close = int(base + j + 1);
            found.push_back(std::move(placeholder));
            i = j;
        }
    }

    // from the end, so that the positions of those before stay valid
    QTextCursor cursor(&document);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        QTextCharFormat format = formatAt(document, it->open);
        format.clearProperty(richtext::RtfTextFormat::FieldInstruction);
        format.clearProperty(richtext::RtfTextFormat::FieldId);
        const QString value = lookup(it->name);
        cursor.setPosition(it->open);
        cursor.setPosition(it->close, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // a value never spans paragraphs: its line ends become line breaks
        QString text = value;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        text.remove(QChar::ObjectReplacementCharacter);
        text.remove(QChar::ParagraphSeparator);
        if (!text.isEmpty())
            cursor.insertText(text, format);
        for (const QTextCharFormat& marker : it->markers)
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), marker);
        to += int(text.size() + it->markers.size()) - (it->close - it->open);
    }
    return to;
}

} // namespace report
