#include "DBChoiceBox.h"

#include <QWheelEvent>

namespace widgets {

DBChoiceBox::DBChoiceBox(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(&m_link, &FieldLink::changed, this, &DBChoiceBox::showField);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_showing)
            return;
        m_link.modify(itemData(index).toString().isEmpty() ? QVariant() : itemData(index));
        // The box's own write does not notify it: an unknown code's item goes now that another is chosen.
        showField();
    });
    showField();
}

DBChoiceBox::DBChoiceBox(DataSource* source, const QString& field, QWidget* parent) : DBChoiceBox(parent)
{
    m_link.setFieldName(field);
    m_link.setDataSource(source);
}

void DBChoiceBox::setChoices(const QList<Choice>& choices, const QString& none)
{
    m_choices = choices;
    m_none = none;
    m_showing = true;
    clear();
    addItem(m_none, QString());
    for (const Choice& c : std::as_const(m_choices))
        addItem(c.label, c.code);
    m_showing = false;
    showField();
}

void DBChoiceBox::showField()
{
    m_showing = true;
    // The items stay; only a stored code that is none of them has an item of its own, at the end.
    const int fixed = static_cast<int>(m_choices.size()) + 1;
    const QString stored = code();
    int index = stored.isEmpty() ? 0 : findData(stored);
    if (index >= fixed || index < 0) {
        while (count() > fixed)
            removeItem(count() - 1);
        index = 0;
        if (!stored.isEmpty()) {
            addItem(stored, stored);
            index = count() - 1;
        }
    } else {
        while (count() > fixed)
            removeItem(count() - 1);
    }
    if (currentIndex() != index)
        setCurrentIndex(index);
    m_showing = false;
    setEnabled(m_link.canModify());
}

void DBChoiceBox::wheelEvent(QWheelEvent* event)
{
    // Scrolling the form over the box must not change the row's value.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace widgets
