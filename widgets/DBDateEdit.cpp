#include "DBDateEdit.h"

#include "EditorLook.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace widgets {

namespace {

const QString kFormat = QStringLiteral("dd/MM/yyyy");

// The digits typed into the mask, in order.
QString digits(const QString& text)
{
    QString result;
    for (const QChar c : text)
        if (c.isDigit())
            result += c;
    return result;
}

} // namespace

DBDateEdit::DBDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendarButton"));
    connect(drop, &QAction::triggered, this, &DBDateEdit::showCalendar);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setGridVisible(true);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DBDateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DBDateEdit::pick);

    connect(&m_link, &FieldLink::changed, this, &DBDateEdit::showField);
    connect(this, &QLineEdit::textEdited, this, &DBDateEdit::userEdited);
    connect(this, &QLineEdit::returnPressed, this, &DBDateEdit::showField);
    showField();
}

DBDateEdit::DBDateEdit(DataSource* source, const QString& field, QWidget* parent) : DBDateEdit(parent)
{
    m_link.setFieldName(field);
    m_link.setDataSource(source);
}

DBDateEdit::~DBDateEdit() = default;

void DBDateEdit::setTextColor(const QColor& color)
{
    setEditorTextColor(*this, color);
}

void DBDateEdit::setBold(bool bold)
{
    setEditorBold(*this, bold);
}

QDate DBDateEdit::date() const
{
    const QString d = digits(text());
    return d.size() == 8 ? QDate::fromString(d, QStringLiteral("ddMMyyyy")) : QDate();
}

bool DBDateEdit::isCalendarVisible() const
{
    return m_popup->isVisible();
}

void DBDateEdit::showField()
{
    const QVariant value = m_link.value();
    QDate date;
    if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    const QString text = date.isValid() ? date.toString(kFormat) : QString();
    if (digits(this->text()) != digits(text))
        setText(text);
    setReadOnly(!m_link.canModify());
}

void DBDateEdit::userEdited(const QString& text)
{
    const QString d = digits(text);
    if (d.isEmpty()) {
        m_link.modify(QVariant());
        return;
    }
    const QDate typed = date();
    if (typed.isValid())
        m_link.modify(typed);
    else
        m_link.edit(); // typing has begun: the row is being edited even before the date is complete
}

void DBDateEdit::pick(const QDate& date)
{
    m_popup->hide();
    setFocus(Qt::PopupFocusReason);
    if (m_link.modify(date))
        setText(date.toString(kFormat));
}

void DBDateEdit::showCalendar()
{
    if (!m_link.canModify())
        return;
    const QDate shown = date();
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->adjustSize();
    QPoint below = mapToGlobal(QPoint(0, height()));
    m_popup->move(below);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DBDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar takes the focus while it is open; its pick decides what is shown.
    if (!m_popup->isVisible())
        showField();
}

} // namespace widgets
