#include "DBDateTimeEdit.h"

#include "DateEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace widgets {

// The date part: its typing reaches the editor as a whole, which knows the time. The editor lets go of it
// when it is destroyed: QWidget's destructor, which deletes the part afterwards, still sends it the focus
// and hide events that would otherwise reach an editor that is no longer there.
class DBDateTimeEdit::DatePart : public DateEdit
{
public:
    DatePart(DBDateTimeEdit& owner) : DateEdit(&owner), m_owner(&owner) {}
    void release() { m_owner = nullptr; }

protected:
    void typed(const QString&) override
    {
        if (m_owner)
            m_owner->dateTyped();
    }
    bool picked(const QDate& date) override
    {
        showDate(date);
        if (m_owner)
            m_owner->dateTyped();
        return true;
    }
    void settle() override
    {
        if (m_owner)
            m_owner->showField();
    }
    bool pickable() const override { return m_owner && m_owner->m_link.canModify(); }

private:
    DBDateTimeEdit* m_owner;
};

DBDateTimeEdit::DBDateTimeEdit(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_date = new DatePart(*this);
    m_date->setObjectName(QStringLiteral("date"));
    m_time = new QLineEdit(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setInputMask(QStringLiteral("99:99;_"));
    // The time keeps the width of its five characters; the date takes the rest.
    m_time->setFixedWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 16);
    row->addWidget(m_date, 1);
    row->addWidget(m_time);
    setFocusProxy(m_date);
    setTabOrder(m_date, m_time);
    connect(&m_link, &FieldLink::changed, this, &DBDateTimeEdit::showField);
    connect(m_time, &QLineEdit::textEdited, this, &DBDateTimeEdit::timeTyped);
    // A half-typed time gives way to the stored one when the editor is left; the mask's own signal for
    // that (editingFinished) stays silent while the text is incomplete.
    m_time->installEventFilter(this);
    showField();
}

DBDateTimeEdit::DBDateTimeEdit(DataSource* source, const QString& field, QWidget* parent)
    : DBDateTimeEdit(parent)
{
    m_link.setFieldName(field);
    m_link.setDataSource(source);
}

DBDateTimeEdit::~DBDateTimeEdit()
{
    static_cast<DatePart*>(m_date)->release();
}

bool DBDateTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_time && event->type() == QEvent::FocusOut && !shownTime().isValid())
        showField();
    return QWidget::eventFilter(watched, event);
}

QTime DBDateTimeEdit::shownTime() const
{
    return QTime::fromString(m_time->text(), QStringLiteral("HH:mm"));
}

QDateTime DBDateTimeEdit::dateTime() const
{
    const QDate date = m_date->shownDate();
    const QTime time = shownTime();
    return date.isValid() ? QDateTime(date, time.isValid() ? time : QTime(0, 0)) : QDateTime();
}

void DBDateTimeEdit::showField()
{
    m_showing = true;
    const QVariant value = m_link.value();
    const QDateTime stored =
        value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
    m_date->showDate(stored.date());
    const QString time = (stored.isValid() ? stored.time() : QTime(0, 0)).toString(QStringLiteral("HH:mm"));
    if (m_time->text() != time)
        m_time->setText(time);
    const bool writable = m_link.canModify();
    m_date->setReadOnly(!writable);
    m_time->setReadOnly(!writable);
    m_time->setEnabled(stored.isValid());
    m_showing = false;
}

void DBDateTimeEdit::dateTyped()
{
    if (m_date->isEmpty()) {
        if (m_link.modify(QVariant()))
            m_time->setEnabled(false);
        return;
    }
    const QDateTime typed = dateTime();
    if (typed.isValid()) {
        m_link.modify(typed);
        m_time->setEnabled(true);
    } else {
        m_link.edit(); // typing has begun: the row is being edited before the date is complete
    }
}

void DBDateTimeEdit::timeTyped()
{
    if (m_showing || !shownTime().isValid())
        return;
    const QDateTime shown = dateTime();
    if (shown.isValid())
        m_link.modify(shown);
}

} // namespace widgets
