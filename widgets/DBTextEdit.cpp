#include "DBTextEdit.h"

#include "EditorLook.h"
#include "db/Dataset.h"

namespace widgets {

DBTextEdit::DBTextEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(&m_link, &FieldLink::changed, this, &DBTextEdit::showField);
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_link.modify(text.isEmpty() ? QVariant() : QVariant(text)); });
    showField();
}

DBTextEdit::DBTextEdit(DataSource* source, const QString& field, QWidget* parent) : DBTextEdit(parent)
{
    m_link.setFieldName(field);
    m_link.setDataSource(source);
}

void DBTextEdit::setTextColor(const QColor& color)
{
    setEditorTextColor(*this, color);
}

void DBTextEdit::setBold(bool bold)
{
    setEditorBold(*this, bold);
}

void DBTextEdit::showField()
{
    const db::FieldDef* def = m_link.fieldDef();
    // 32767 is QLineEdit's own "unbounded". The limit is set before the text: the column never holds more.
    setMaxLength(def && def->column.kind == db::Column::Text && def->column.length > 0 ? def->column.length
                                                                                       : 32767);
    const QVariant value = m_link.value();
    QString text;
    if (value.typeId() == QMetaType::QDate)
        text = value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    else if (!value.isNull())
        text = value.toString();
    // Setting the same text again would move the cursor of the user who is typing.
    if (this->text() != text)
        setText(text);
    setReadOnly(!m_link.canModify());
}

} // namespace widgets
