#include "DBCheckBox.h"

namespace widgets {

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    connect(&m_link, &FieldLink::changed, this, &DBCheckBox::showField);
    // toggled, not clicked: the space bar and a mnemonic toggle as a click does.
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_link.modify(on ? 1 : 0);
    });
    showField();
}

DBCheckBox::DBCheckBox(const QString& text, DataSource* source, const QString& field, QWidget* parent)
    : DBCheckBox(text, parent)
{
    m_link.setFieldName(field);
    m_link.setDataSource(source);
}

void DBCheckBox::showField()
{
    m_showing = true;
    setChecked(m_link.value().toInt() != 0);
    m_showing = false;
    setEnabled(m_link.canModify());
}

} // namespace widgets
