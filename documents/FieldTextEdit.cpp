/*
 * Makes fields (runs of characters that share a FieldId property) behave as single units in a text
 * editor. The caret cannot rest inside a field. A selection that cuts a field is widened to the
 * whole field before deleting, replacing, pasting or copying, and Backspace or Delete next to a
 * field removes all of it. Text carrying FieldInstruction is shaded grey through extra selections,
 * which are rebuilt after each change. documentReplaced() must run for each new document to
 * register the bookmark drawer and the shading. setPageHeight(), with a fixed pixel wrap width,
 * keeps the document's page size, and resizeEvent centres the text.
 */
#include "FieldTextEdit.h"

#include "richtext/qt/RtfTextFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextObjectInterface>
#include <QTimer>
#include <QtMath>
#include <algorithm>

namespace {

using richtext::RtfTextFormat::FieldId;
using richtext::RtfTextFormat::FieldInstruction;

// A bookmark marker: a small flag, "[name" at the start, "]" at the end.
class BookmarkMarker : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    // The label's width plus 4 pixels of padding, and the height of one line in the 7-point font.
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const QFontMetricsF metrics(font());
        return {metrics.horizontalAdvance(label(format)) + 4, metrics.height()};
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override
    {
        painter->save();
        painter->fillRect(rect, QColor(255, 235, 160));
        painter->setPen(QColor(160, 90, 0));
        painter->setFont(font());
        painter->drawText(rect, Qt::AlignCenter, label(format));
        painter->restore();
    }

private:
    static QFont font()
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7);
        return f;
    }
    static QString label(const QTextFormat& format)
    {
        // A start marker shows "[" followed by the bookmark's name; any other marker shows "]".
        return format.boolProperty(richtext::RtfTextFormat::BookmarkStart)
                   ? QStringLiteral("[") + format.stringProperty(richtext::RtfTextFormat::BookmarkName)
                   : QStringLiteral("]");
    }
};

QTextCharFormat formatOfCharAt(const QTextDocument* document, int position)
{
    // The last character of a document is its final paragraph mark, so that position, any later
    // one and any negative one return an empty format.
    if (position < 0 || position >= document->characterCount() - 1)
        return {};
    // A paragraph mark carries the next paragraph's format: it is never part of a field.
    const QChar mark = document->characterAt(position);
    if (mark == QChar::ParagraphSeparator || mark == QChar(0xfdd0) || mark == QChar(0xfdd1))
        return {};
    QTextCursor c(const_cast<QTextDocument*>(document));
    // A cursor's charFormat is the format of the character before its position, so position + 1
    // reads the character at position.
    c.setPosition(position + 1);
    return c.charFormat();
}

} // namespace

FieldTextEdit::FieldTextEdit(QWidget* parent) : QTextEdit(parent)
{
    connect(this, &QTextEdit::cursorPositionChanged, this, &FieldTextEdit::snapCaret);
}

void FieldTextEdit::documentReplaced()
{
    auto* marker = new BookmarkMarker(document());
    document()->documentLayout()->registerHandler(richtext::RtfTextFormat::BookmarkObject, marker);
    // Shading is queued to the event loop, so it runs after the edit that fired contentsChanged
    // has finished, not in the middle of it.
    connect(document(), &QTextDocument::contentsChanged, this,
            [this] { QTimer::singleShot(0, this, &FieldTextEdit::shadeFields); });
    shadeFields();
}

QPair<int, int> FieldTextEdit::fieldAt(int position) const
{
    // Returns the half-open range [start, end) of the field at `position`, found by walking both
    // ways while FieldId is equal. Outside any field it returns (0, 0), which each caller reads as
    // no field because second is not greater than first.
    const QTextCharFormat at = formatOfCharAt(document(), position);
    if (!at.hasProperty(FieldId))
        return {};
    const QVariant id = at.property(FieldId);
    int start = position;
    while (start > 0 && formatOfCharAt(document(), start - 1).property(FieldId) == id)
        --start;
    int end = position + 1;
    // Past the end formatOfCharAt gives an empty format, whose property is an invalid QVariant, so
    // the walk stops there.
    while (formatOfCharAt(document(), end).property(FieldId) == id)
        ++end;
    return {start, end};
}

QTextCursor FieldTextEdit::wholeFields(QTextCursor cursor) const
{
    const auto widen = [this](int position, bool towardsStart) {
        // Inside a field: the character at the position and the one before belong to the same field.
        const QPair<int, int> field = fieldAt(position);
        // A position on a field's border stays put. For example, with a field over [10,15), a
        // start at 12 widens to 10 and an end at 12 widens to 15, while 10 and 15 stay as they
        // are.
        if (field.first < position && position < field.second)
            return towardsStart ? field.first : field.second;
        return position;
    };
    int start = widen(cursor.selectionStart(), true);
    int end = widen(cursor.selectionEnd(), false);
    // Equal only for a caret outside any field; a caret inside a field becomes a selection of the
    // whole field.
    if (start == end)
        return cursor;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor;
}

void FieldTextEdit::snapCaret()
{
    // setTextCursor below fires cursorPositionChanged again; m_snapping stops that re-entry.
    if (m_snapping)
        return;
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    const QPair<int, int> field = fieldAt(c.position());
    // A caret strictly inside a field jumps to the field's end, for example from 12 to 15 in a
    // field over [10,15).
    if (field.first < c.position() && c.position() < field.second) {
        m_snapping = true;
        c.setPosition(field.second);
        setTextCursor(c);
        m_snapping = false;
    }
}

// Text typed at a field's end would take the field's format and join it.
void FieldTextEdit::detachTyping()
{
    QTextCharFormat format = currentCharFormat();
    if (!format.hasProperty(FieldId) && !format.hasProperty(FieldInstruction))
        return;
    format.clearProperty(FieldId);
    format.clearProperty(FieldInstruction);
    QTextCursor c = textCursor();
    c.setCharFormat(format);
    // Without a selection, the editor's current format is also set, because that is the format the
    // next typed character takes.
    if (!c.hasSelection())
        setCurrentCharFormat(format);
    setTextCursor(c);
}

void FieldTextEdit::keyPressEvent(QKeyEvent* event)
{
    QTextCursor c = textCursor();
    // Cut counts as deleting because it removes the selection.
    const bool deleting =
        event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete || event == QKeySequence::Cut;
    // A printable character without Ctrl counts as typing; Ctrl combinations are left to the
    // shortcuts.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & Qt::ControlModifier);
    // The selection is widened to whole fields first, so no part of a field is left behind; the
    // base handler then removes or replaces the widened selection.
    if ((deleting || typing || event == QKeySequence::Paste) && c.hasSelection())
        setTextCursor(wholeFields(c));
    else if (event->key() == Qt::Key_Backspace && !c.hasSelection()) {
        // Backspace looks at the character before the caret. Right after a field it removes the
        // whole field in one step; at position 0 it asks about -1, which is in no field.
        const QPair<int, int> field = fieldAt(c.position() - 1);
        if (field.second > field.first) {
            c.setPosition(field.first);
            c.setPosition(field.second, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            setTextCursor(c);
            return;
        }
    } else if (event->key() == Qt::Key_Delete && !c.hasSelection()) {
        // Delete looks at the character after the caret and removes the whole field when one
        // starts there.
        const QPair<int, int> field = fieldAt(c.position());
        if (field.second > field.first) {
            c.setPosition(field.first);
            c.setPosition(field.second, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            setTextCursor(c);
            return;
        }
    }
    // Return is included, so the new paragraph does not start in the field's format.
    if (typing || event == QKeySequence::Paste || event->key() == Qt::Key_Return)
        detachTyping();
    QTextEdit::keyPressEvent(event);
}

void FieldTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only a commit string inserts text; preedit input passes to the base handler untouched.
    if (!event->commitString().isEmpty()) {
        setTextCursor(wholeFields(textCursor()));
        detachTyping();
    }
    QTextEdit::inputMethodEvent(event);
}

void FieldTextEdit::insertFromMimeData(const QMimeData* source)
{
    setTextCursor(wholeFields(textCursor()));
    detachTyping();
    QTextEdit::insertFromMimeData(source);
}

QMimeData* FieldTextEdit::createMimeDataFromSelection() const
{
    // Copying part of a field copies the whole field, both as HTML and as plain text.
    const QTextDocumentFragment fragment = wholeFields(textCursor()).selection();
    auto* mime = new QMimeData;
    mime->setHtml(fragment.toHtml());
    mime->setText(fragment.toPlainText());
    return mime;
}

void FieldTextEdit::shadeFields()
{
    QList<ExtraSelection> shades;
    QTextCharFormat shade;
    shade.setBackground(QColor(220, 220, 220));
    // A fragment is a run of one character format, so each shaded range covers whole runs that
    // carry FieldInstruction.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().hasProperty(FieldInstruction))
                continue;
            QTextCursor c(document());
            c.setPosition(fragment.position());
            c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            shades.append({c, shade});
        }
    }
    // Replaces all extra selections at once, so the shades of removed fields disappear.
    setExtraSelections(shades);
}

void FieldTextEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    int side = 0;
    if (lineWrapMode() == FixedPixelWidth) {
        // The text's full width is the wrap width plus the document margin on both sides.
        const int text = lineWrapColumnOrWidth() + 2 * qCeil(document()->documentMargin());
        const int room = width() - 2 * frameWidth() -
                         (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
        // Half the leftover room goes on each side to centre the text: for example, room 900 and
        // text 800 give margins of 50.
        side = std::max(0, (room - text) / 2);
    }
    if (viewportMargins().left() != side)
        setViewportMargins(side, 0, side, 0);
    // New viewport margins change the viewport's size, so the page size is checked again.
    keepPages();
}

void FieldTextEdit::setPageHeight(qreal height)
{
    m_pageHeight = height;
    // After the editor's own handler, which may just have set the endless page.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &FieldTextEdit::keepPages, Qt::UniqueConnection);
    keepPages();
}

void FieldTextEdit::keepPages()
{
    // With no page height, or without a fixed pixel wrap width, the page size is left to the
    // editor.
    if (m_pageHeight <= 0 || lineWrapMode() != FixedPixelWidth)
        return;
    const QSizeF page(lineWrapColumnOrWidth(), m_pageHeight);
    // The page size is set only when it differs. setPageSize can relayout the document and emit
    // documentSizeChanged, which calls keepPages again, and this check ends that loop.
    if (document()->pageSize() != page)
        document()->setPageSize(page);
}

#include "FieldTextEdit.moc"
