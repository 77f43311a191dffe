#include "DateEdit.h"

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

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(kPattern + QLatin1Char(';') + kBlank);
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendarButton"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setGridVisible(true);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pick);

    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
    connect(this, &QLineEdit::returnPressed, this, [this] { settle(); });
}

DateEdit::~DateEdit() = default;

QDate DateEdit::shownDate() const
{
    const QString d = digits(text());
    return d.size() == 8 ? QDate::fromString(d, QStringLiteral("ddMMyyyy")) : QDate();
}

void DateEdit::showDate(const QDate& date)
{
    const QString text = date.isValid() ? date.toString(kFormat) : QString();
    if (digits(this->text()) != digits(text))
        setText(text);
}

bool DateEdit::isEmpty() const
{
    return digits(text()).isEmpty();
}

bool DateEdit::isCalendarVisible() const
{
    return m_popup->isVisible();
}

void DateEdit::pick(const QDate& date)
{
    m_popup->hide();
    setFocus(Qt::PopupFocusReason);
    if (picked(date))
        setText(date.toString(kFormat));
}

void DateEdit::showCalendar()
{
    if (!pickable())
        return;
    const QDate shown = shownDate();
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->adjustSize();
    QPoint below = mapToGlobal(QPoint(0, height()));
    m_popup->move(below);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

int DateEdit::typingPosition(int position) const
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

void DateEdit::deleteForward()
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

void DateEdit::typeSeparator()
{
    const int position = cursorPosition();
    const int start = position <= 2 ? 0 : position <= 5 ? 3 : 6;
    // At the start of a part the separator typed is the one just stepped over (the mask moves on by itself
    // after a part's last digit); in the year there is no part to move on to.
    if (position == start || start == 6)
        return;
    const QString shown = displayText();
    const QChar first = shown.at(start);
    if (first.isDigit() && shown.at(start + 1) == kBlank) {
        // "3/" means the 3rd: the digit moves right behind a zero.
        setSelection(start, 2);
        insert(QStringLiteral("0") + first);
    }
    setCursorPosition(start + 3);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString typed = event->text();
    if (plain && !isReadOnly() && typed.size() == 1 &&
        (typed.front() == QLatin1Char('/') || typed.front() == QLatin1Char('.') ||
         typed.front() == QLatin1Char('-'))) {
        if (hasSelectedText())
            setCursorPosition(selectionStart());
        typeSeparator();
        return;
    }
    if (plain && !isReadOnly() && !hasSelectedText()) {
        // Shift+Delete is Cut: only the plain key clears forward.
        if (event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier)) {
            deleteForward();
            return;
        }
        if (typed.size() == 1 && typed.front().isDigit())
            setCursorPosition(typingPosition(cursorPosition()));
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // A click among the blanks shows the cursor where the next digit will go; a drag or a Shift+click
    // selects as usual.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) && !hasSelectedText())
        setCursorPosition(typingPosition(cursorPosition()));
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar takes the focus while it is open; its pick decides what is shown.
    if (!m_popup->isVisible())
        settle();
}

} // namespace widgets
