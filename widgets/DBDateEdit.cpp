#include "DBDateEdit.h"

#include "EditorLook.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace widgets {

namespace {

const QString kFormat = QStringLiteral("dd/MM/yyyy");
// Digits (9) and separators; displayText() shows a blank as kBlank.
const QString kPattern = QStringLiteral("99/99/9999");
const QChar kBlank = QLatin1Char('_');

bool isSeparator(int position)
{
    return position < kPattern.size() && kPattern.at(position) != QLatin1Char('9');
}

// The first digit position at or after `position`, or the length of the mask.
int digitAtOrAfter(int position)
{
    while (position < kPattern.size() && isSeparator(position))
        ++position;
    return position;
}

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
    setInputMask(kPattern + QLatin1Char(';') + kBlank);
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

int DBDateEdit::typingPosition(int position) const
{
    const QString shown = displayText();
    const int digit = digitAtOrAfter(position);
    if (digit < shown.size() && shown.at(digit) != kBlank)
        return position; // over a digit: the digit is typed over
    // Among blanks (or past the end): back to the first blank of the run, so that no hole is left.
    int start = digit;
    for (int i = digit - 1; i >= 0; --i) {
        if (isSeparator(i))
            continue;
        if (shown.at(i) != kBlank)
            break;
        start = i;
    }
    return start;
}

void DBDateEdit::deleteForward()
{
    const QString shown = displayText();
    int digit = digitAtOrAfter(cursorPosition());
    // Qt's own Delete clears the blank under the cursor again and again, or nothing at a separator:
    // pressed repeatedly it must clear the digits that follow.
    if (digit < shown.size() && shown.at(digit) == kBlank)
        digit = digitAtOrAfter(digit + 1);
    if (digit >= shown.size())
        return;
    setSelection(digit, 1);
    del(); // under the mask the digit becomes a blank; textEdited follows as for any key
    setCursorPosition(digit);
}

void DBDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && !isReadOnly() && !hasSelectedText()) {
        // Shift+Delete is Cut: only the plain key clears forward.
        if (event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier)) {
            deleteForward();
            return;
        }
        const QString typed = event->text();
        if (typed.size() == 1 && typed.front().isDigit())
            setCursorPosition(typingPosition(cursorPosition()));
    }
    QLineEdit::keyPressEvent(event);
}

void DBDateEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // A click among the blanks shows the cursor where the next digit will go; a drag or a Shift+click
    // selects as usual.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) && !hasSelectedText())
        setCursorPosition(typingPosition(cursorPosition()));
}

void DBDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar takes the focus while it is open; its pick decides what is shown.
    if (!m_popup->isVisible())
        showField();
}

} // namespace widgets
