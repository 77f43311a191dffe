/*
 * Keeps a plain-text editor and one column of the current row in step. showField copies the column
 * into the editor and sets read-only from the link; userChanged cuts text past the column's length
 * and writes it back. m_showing keeps the editor's own setPlainText from coming back as a user
 * change.
 */
#include "DBMemo.h"

#include "db/Dataset.h"

#include <QScopedValueRollback>
#include <QTextCursor>

namespace widgets {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(&m_link, &FieldLink::changed, this, &DBMemo::showField);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userChanged);
    // Sets the read-only state before any source is bound.
    showField();
}

DBMemo::DBMemo(DataSource* source, const QString& field, QWidget* parent) : DBMemo(parent)
{
    m_link.setFieldName(field);
    m_link.setDataSource(source);
}

int DBMemo::maxLength() const
{
    const db::FieldDef* def = m_link.fieldDef();
    // Only a Text column's length bounds the text; another kind or no definition gives 0, which
    // userChanged takes as no limit.
    return def && def->column.kind == db::Column::Text ? def->column.length : 0;
}

void DBMemo::showField()
{
    const QVariant value = m_link.value();
    const QString text = value.isNull() ? QString() : value.toString();
    if (toPlainText() != text) {
        QScopedValueRollback guard(m_showing, true);
        setPlainText(text);
    }
    setReadOnly(!m_link.canModify());
}

void DBMemo::userChanged()
{
    if (m_showing)
        return;
    QString text = toPlainText();
    const int limit = maxLength();
    if (limit > 0 && text.size() > limit) {
        // Drop what was just typed or pasted beyond the column's length: the characters before the cursor.
        const int excess = static_cast<int>(text.size()) - limit;
        int position = textCursor().position();
        // Limit 10, 12 characters after a paste, cursor at 8: excess 2, so the two characters at 6
        // and 7 go and the cursor lands at 6; with the cursor at 1, the tail is cut instead.
        if (position >= excess) {
            position -= excess;
            text.remove(position, excess);
        } else {
            text.truncate(limit);
            position = qMin(position, limit);
        }
        {
            QScopedValueRollback guard(m_showing, true);
            setPlainText(text);
        }
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
    }
    // Emptied text is written as null.
    m_link.modify(text.isEmpty() ? QVariant() : QVariant(text));
}

} // namespace widgets
