#include "DBCardList.h"

#include "DataSource.h"
#include "core/ErrorReport.h"
#include "db/Dataset.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

const int kNumberWidth = 23;
// The editor leaves this much of the card to the right and below it (503 x 106 in a 540 x 107 card); the
// pixel row below it is the rule that parts one card from the next.
const QSize kEditorMargin(14, 1);
// How far the rule leans from the list's colour towards the text's.
const double kRuleWeight = 0.7;

// Grounds darker than this perceived lightness (CIELAB L*, 0 black to 100 white) take white text. Black
// and white text read equally well on a ground somewhat lighter than the middle of the scale: small light
// text on a dark ground reads with less luminance contrast than the reverse. The green of "Misure
// Informatiche" (L* 51) takes white; the orange, blue, yellow and cyan of the other pages (L* 63 and up)
// keep black.
const double kDarkGround = 55.0;

double perceivedLightness(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const double y =
        0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

QColor mix(const QColor& from, const QColor& to, double weight)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * weight),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * weight),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * weight));
}

} // namespace

QColor DBCardList::legibleTextColor(const QColor& ground)
{
    return perceivedLightness(ground) < kDarkGround ? QColor(Qt::white) : QColor(Qt::black);
}

DBCardList::DBCardList(QWidget* parent) : QScrollArea(parent), m_content(new QWidget)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Cards touch, so that three 107-pixel cards fill a 322-pixel list. They are placed by hand, one card
    // height apart, and made only as they come into view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisible(); });
    m_content->setAutoFillBackground(true);
    setWidget(m_content);
    setListColor(m_color);

    m_binding.watch(&db::Dataset::rowsReset, [this] { rebuild(); });
    m_binding.watch(&db::Dataset::rowInserted, [this](int row) { insertCard(row); });
    m_binding.watch(&db::Dataset::rowRemoved, [this](int row) { removeCard(row); });
    m_binding.watch(&db::Dataset::rowChanged, [this](int row) { showRow(row); });
    m_binding.watch(&db::Dataset::currentChanged, [this](int row) { currentMoved(row); });
    m_binding.onAttached([this] { rebuild(); });
}

DBCardList::~DBCardList() = default;

void DBCardList::setNumberField(const QString& field)
{
    m_numberField = field;
    rebuild();
}

void DBCardList::setTextField(const QString& field)
{
    m_textField = field;
    rebuild();
}

void DBCardList::setListColor(const QColor& color)
{
    m_color = color;
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, color);
    m_content->setPalette(palette);
    for (const Card& card : std::as_const(m_cards))
        if (card.frame)
            paintCard(card);
}

void DBCardList::setCardSize(const QSize& size)
{
    m_cardSize = size;
    for (const Card& card : std::as_const(m_cards))
        if (card.frame)
            paintCard(card);
    placeFrom(0);
}

void DBCardList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Cards as wide as the list: a wider window gives the text longer lines.
    const int width = cardWidth();
    if (width != m_content->minimumWidth()) {
        m_content->setMinimumWidth(width);
        for (const Card& card : std::as_const(m_cards))
            if (card.frame)
                paintCard(card);
    }
    makeVisible();
}

int DBCardList::cardWidth() const
{
    // What the list has beyond its least width goes to the cards; at that width they keep their own.
    const int extra = minimumWidth() > 0 ? qMax(0, width() - minimumWidth()) : 0;
    return m_cardSize.width() + extra;
}

void DBCardList::placeFrom(int row)
{
    m_content->setMinimumSize(cardWidth(), static_cast<int>(m_cards.size()) * m_cardSize.height());
    for (int i = qMax(0, row); i < m_cards.size(); ++i)
        if (m_cards.at(i).frame)
            m_cards.at(i).frame->move(0, i * m_cardSize.height());
    makeVisible();
}

void DBCardList::makeVisible()
{
    if (m_cards.isEmpty() || m_cardSize.height() <= 0)
        return;
    const int top = verticalScrollBar()->value();
    const int first = qBound(0, top / m_cardSize.height(), static_cast<int>(m_cards.size()) - 1);
    const int last = qMin(static_cast<int>(m_cards.size()) - 1,
                          (top + qMax(viewport()->height(), height())) / m_cardSize.height());
    for (int row = first; row <= last; ++row)
        make(row);
}

DBCardList::Card& DBCardList::make(int row)
{
    Card& card = m_cards[row];
    if (!card.frame) {
        card = makeCard();
        card.frame->move(0, row * m_cardSize.height());
        card.frame->show();
        showRow(row);
        if (dataset() && dataset()->isActive() && dataset()->currentRow() == row)
            markCard(card, true);
        if (row == 0)
            emit cardsChanged();
    }
    return card;
}

int DBCardList::madeCards() const
{
    return static_cast<int>(
        std::count_if(m_cards.cbegin(), m_cards.cend(), [](const Card& c) { return c.frame; }));
}

void DBCardList::paintCard(const Card& card) const
{
    const int width = cardWidth();
    card.frame->setFixedSize(width, m_cardSize.height());
    card.editor->setFixedSize(width - kNumberWidth - kEditorMargin.width(),
                              m_cardSize.height() - kEditorMargin.height());
    // The text lies on the list's colour, in the colour that reads on it; only the number has a white
    // ground.
    const QColor text = legibleTextColor(m_color);
    QPalette palette = card.editor->palette();
    palette.setColor(QPalette::Base, m_color);
    palette.setColor(QPalette::Text, text);
    card.editor->setPalette(palette);
    card.rule->setGeometry(0, m_cardSize.height() - kEditorMargin.height(), width, kEditorMargin.height());
    QPalette rule = card.rule->palette();
    rule.setColor(QPalette::Window, mix(m_color, text, kRuleWeight));
    card.rule->setPalette(rule);
}

void DBCardList::markCard(Card& card, bool marked) const
{
    card.marked = marked;
    QPalette palette = card.number->palette();
    palette.setColor(QPalette::Window,
                     marked ? this->palette().color(QPalette::Highlight) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText,
                     marked ? this->palette().color(QPalette::HighlightedText) : QColor(Qt::black));
    card.number->setPalette(palette);
}

void DBCardList::markCurrent()
{
    const int current = dataset() && dataset()->isActive() ? dataset()->currentRow() : -1;
    for (int row = 0; row < m_cards.size(); ++row) {
        Card& card = m_cards[row];
        if (card.frame && card.marked != (row == current))
            markCard(card, row == current);
    }
}

bool DBCardList::isCardMarked(int row) const
{
    return row >= 0 && row < m_cards.size() && m_cards.at(row).marked;
}

QString DBCardList::cardNumber(int row) const
{
    if (row < 0 || row >= m_cards.size())
        return QString();
    if (m_cards.at(row).number)
        return m_cards.at(row).number->text();
    const QVariant number =
        dataset() ? dataset()->value(row, dataset()->fieldIndex(m_numberField)) : QVariant();
    return number.isNull() ? QString() : number.toString();
}

QPlainTextEdit* DBCardList::cardEditor(int row) const
{
    if (row < 0 || row >= m_cards.size())
        return nullptr;
    // Made on demand: asking for a card is about to use it.
    return const_cast<DBCardList*>(this)->make(row).editor;
}

bool DBCardList::editable() const
{
    return dataset() && dataset()->isActive() && dataset()->hasField(m_textField);
}

DBCardList::Card DBCardList::makeCard()
{
    Card card;
    card.frame = new QWidget(m_content);
    auto* layout = new QHBoxLayout(card.frame);
    layout->setContentsMargins(0, 0, 0, kEditorMargin.height());
    layout->setSpacing(0);
    card.rule = new QWidget(card.frame);
    card.rule->setObjectName(QStringLiteral("rule"));
    card.rule->setAutoFillBackground(true);

    card.number = new QLabel(card.frame);
    card.number->setFixedWidth(kNumberWidth);
    card.number->setAlignment(Qt::AlignCenter);
    QFont bold = card.number->font();
    bold.setBold(true);
    card.number->setFont(bold);
    card.number->setAutoFillBackground(true);
    markCard(card, false);

    card.editor = new QPlainTextEdit(card.frame);
    card.editor->setFrameShape(QFrame::NoFrame);
    card.editor->setTabChangesFocus(true);
    card.editor->installEventFilter(this);
    QPlainTextEdit* editor = card.editor;
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] { userTyped(editor); });

    layout->addWidget(card.number);
    layout->addWidget(card.editor);
    layout->addStretch(1);
    paintCard(card);
    return card;
}

void DBCardList::rebuild()
{
    {
        // Hiding a focused card hands the focus to another one; that is no move of the user's.
        QScopedValueRollback guard(m_showing, true);
        for (const Card& card : std::as_const(m_cards)) {
            if (!card.frame)
                continue;
            card.editor->removeEventFilter(this);
            card.frame->hide();
            card.frame->deleteLater();
        }
    }
    m_cards.clear();
    m_cards.resize(dataset() && dataset()->isActive() ? dataset()->recordCount() : 0);
    verticalScrollBar()->setValue(0);
    {
        const QSignalBlocker quiet(this);
        placeFrom(0);
    }
    emit cardsChanged();
}

void DBCardList::insertCard(int row)
{
    m_cards.insert(row, Card());
    placeFrom(row);
    markCurrent(); // the rows after it moved down
    if (row == 0)
        emit cardsChanged();
}

void DBCardList::removeCard(int row)
{
    if (row < 0 || row >= m_cards.size())
        return;
    const Card card = m_cards.takeAt(row);
    if (card.frame) {
        card.editor->removeEventFilter(this);
        // Hiding a focused card hands the focus to another one; that is no move of the user's, and entering
        // the card would post the row being cancelled.
        QScopedValueRollback guard(m_showing, true);
        card.frame->hide();
        // Removal can be triggered from inside one of the card's own handlers; delete it once they are done.
        card.frame->deleteLater();
    }
    placeFrom(row);
    markCurrent(); // the rows after it moved up
    if (row == 0)
        emit cardsChanged();
}

void DBCardList::showRow(int row)
{
    if (row < 0 || row >= m_cards.size() || !dataset() || !m_cards.at(row).frame)
        return;
    const Card& card = m_cards.at(row);
    const QVariant number = dataset()->value(row, dataset()->fieldIndex(m_numberField));
    card.number->setText(number.isNull() ? QString() : number.toString());
    const QVariant value = dataset()->value(row, dataset()->fieldIndex(m_textField));
    const QString text = value.isNull() ? QString() : value.toString();
    if (card.editor->toPlainText() != text) {
        QScopedValueRollback guard(m_showing, true);
        card.editor->setPlainText(text);
    }
    card.editor->setReadOnly(!editable());
}

void DBCardList::currentMoved(int row)
{
    markCurrent();
    if (row < 0 || row >= m_cards.size())
        return;
    ensureWidgetVisible(make(row).frame, 0, 0);
    // A user working in the list follows the current row to its card.
    QWidget* focus = QApplication::focusWidget();
    if (focus && m_content->isAncestorOf(focus) && focus != m_cards.at(row).editor) {
        QScopedValueRollback guard(m_showing, true);
        m_cards.at(row).editor->setFocus(Qt::OtherFocusReason);
    }
}

int DBCardList::rowOf(const QObject* editor) const
{
    for (int row = 0; row < m_cards.size(); ++row)
        if (m_cards.at(row).editor == editor)
            return row;
    return -1;
}

bool DBCardList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && !m_showing) {
        auto* editor = static_cast<QPlainTextEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool fromOutside = !m_focusInside;
        m_focusInside = true;
        // Tabbing into the list lands on the current row's card (a row just inserted with the navigator,
        // say), not on the first card: entering another card would post the current row half-filled.
        const int current = dataset() && dataset()->isActive() ? dataset()->currentRow() : -1;
        if (fromOutside && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            current >= 0 && current < m_cards.size() && m_cards.at(current).editor != editor) {
            QScopedValueRollback guard(m_showing, true);
            make(current).editor->setFocus(reason);
            ensureWidgetVisible(m_cards.at(current).frame, 0, 0);
            return QScrollArea::eventFilter(watched, event);
        }
        enterCard(editor);
    } else if (event->type() == QEvent::KeyPress) {
        if (moveByTab(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        const QWidget* now = QApplication::focusWidget();
        m_focusInside = now && m_content->isAncestorOf(now);
    }
    return QScrollArea::eventFilter(watched, event);
}

bool DBCardList::moveByTab(QWidget* editor, const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool back =
        key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier));
    if (!back && key.key() != Qt::Key_Tab)
        return false;
    const int row = rowOf(editor);
    if (row < 0)
        return false;
    const int target = back ? row - 1 : row + 1;
    if (target >= 0 && target < m_cards.size()) {
        make(target).editor->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
    if (back)
        return false; // from the first card, to whatever precedes the list
    // From the last card, to what follows the first card in the window's tab chain: only the first card is
    // threaded into it, so that a thousand cards cost no thousand re-threadings.
    for (QWidget* next = make(0).editor->nextInFocusChain(); next && next != editor;
         next = next->nextInFocusChain()) {
        if (m_content->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() ||
            !next->isVisible())
            continue;
        next->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

void DBCardList::enterCard(QPlainTextEdit* editor)
{
    const int row = rowOf(editor);
    if (!editable() || row < 0 || row == dataset()->currentRow())
        return;
    // Posts the card being left; a refused post keeps the user on the card he was editing.
    if (!core::runCommand([&] { dataset()->moveTo(row); }))
        QTimer::singleShot(0, this, [this] { currentMoved(dataset() ? dataset()->currentRow() : -1); });
}

void DBCardList::userTyped(QPlainTextEdit* editor)
{
    if (m_showing)
        return;
    const int row = rowOf(editor);
    if (!editable() || row < 0)
        return;
    const bool written = core::runCommand([&] {
        if (row != dataset()->currentRow())
            dataset()->moveTo(row);
        dataset()->edit();
        const QString text = editor->toPlainText();
        dataset()->fieldByName(m_textField).setValue(text.isEmpty() ? QVariant() : QVariant(text));
    });
    if (!written)
        showRow(row);
}

} // namespace widgets
