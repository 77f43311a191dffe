/*
 * Builds a row of ten tool buttons from a static table and drives a bound dataset with them.
 * setDataSource swaps the watched dataset signals, and each one re-runs updateButtons, which
 * enables buttons by the dataset's state and position. click runs the chosen operation through
 * core::runCommand and then refreshes the buttons. The widget takes the focus and its buttons
 * never do; keys move a focused index whose frame is drawn through a dynamic property matched by
 * the style sheet.
 */
#include "DBNav.h"

#include "core/ErrorReport.h"
#include "core/MessageBox.h"
#include "db/Dataset.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace {

struct ButtonDef
{
    const char* name;
    const char* glyph;
    const char* hint;
};

// Indexed by Button: entry i must describe enum value i, since the constructor pairs them by
// position.
const ButtonDef kButtons[DBNav::ButtonCount] = {
    {"First", "|\u25c0", "Vai al primo"},
    {"Prior", "\u25c0", "Precedente"},
    {"Next", "\u25b6", "Successivo"},
    {"Last", "\u25b6|", "Vai all'ultimo"},
    {"Insert", "+", "Inserisci"},
    {"Delete", "\u2212", "Elimina"},
    {"Edit", "\u25b2", "Modifica"},
    {"Post", "\u2714", "Salva le modifiche"},
    {"Cancel", "\u2716", "Annulla le modifiche"},
    {"Refresh", "\u21bb", "Aggiorna la visualizzazione"},
};

} // namespace

DBNav::DBNav(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBNav"));
    setFocusPolicy(Qt::TabFocus);
    // The frame follows the navFocus property, which takes effect only once the button is
    // re-polished (see showFocusFrame).
    setStyleSheet(QStringLiteral("QToolButton[navFocus=\"true\"] { border: 1px dotted black; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(kButtons[i].name));
        b->setText(QString::fromUtf8(kButtons[i].glyph));
        b->setToolTip(QString::fromUtf8(kButtons[i].hint));
        b->setFixedSize(24, 25);
        // Buttons never take the focus, so the navigator stays a single tab stop.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { click(static_cast<Button>(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    // With no dataset every entry of updateButtons' table is false, so all buttons start disabled.
    updateButtons();
}

void DBNav::keyPressEvent(QKeyEvent* event)
{
    // Keys with any modifier but the keypad one go to QWidget, so shortcuts and Shift+Tab are not
    // swallowed.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // Clamped, not wrapped: Left on First stays on First, Right on Refresh stays on Refresh.
        setFocusedButton(static_cast<Button>(qMax(0, m_focused - 1)));
        break;
    case Qt::Key_Right:
        setFocusedButton(static_cast<Button>(qMin(ButtonCount - 1, m_focused + 1)));
        break;
    case Qt::Key_Home:
        setFocusedButton(First);
        break;
    case Qt::Key_End:
        setFocusedButton(Refresh);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click checks the button's enabled state, so pressing a disabled focused button does
        // nothing.
        click(m_focused);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Only handled keys are accepted; the default case has already returned.
    event->accept();
}

void DBNav::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    showFocusFrame();
}

void DBNav::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showFocusFrame();
}

void DBNav::setFocusedButton(Button which)
{
    m_focused = which;
    showFocusFrame();
}

void DBNav::showFocusFrame()
{
    for (int i = 0; i < ButtonCount; ++i) {
        // Only the focused button is framed, and only while the navigator itself has the focus.
        const bool framed = i == m_focused && hasFocus();
        // Unchanged buttons are skipped, so a move re-polishes only the two buttons whose frame
        // changes.
        if (m_buttons[i]->property("navFocus").toBool() == framed)
            continue;
        m_buttons[i]->setProperty("navFocus", framed);
        m_buttons[i]->style()->unpolish(m_buttons[i]);
        m_buttons[i]->style()->polish(m_buttons[i]);
    }
}

void DBNav::setDataSource(db::Dataset* dataset)
{
    // Old connections go first, so a previous dataset no longer drives the buttons.
    for (const QMetaObject::Connection& c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    // A QPointer: a destroyed dataset reads as null afterwards.
    m_dataset = dataset;
    if (dataset) {
        m_watch << connect(dataset, &db::Dataset::stateChanged, this, &DBNav::updateButtons)
                << connect(dataset, &db::Dataset::rowsReset, this, &DBNav::updateButtons)
                << connect(dataset, &db::Dataset::rowInserted, this, &DBNav::updateButtons)
                << connect(dataset, &db::Dataset::rowRemoved, this, &DBNav::updateButtons)
                << connect(dataset, &db::Dataset::currentChanged, this, &DBNav::updateButtons)
                << connect(dataset, &QObject::destroyed, this, &DBNav::updateButtons);
    }
    updateButtons();
}

void DBNav::click(Button which)
{
    db::Dataset* d = m_dataset.data();
    // Disabled buttons are refused here too, so keys and direct calls obey the same rules as the
    // mouse.
    if (!d || !m_buttons[which]->isEnabled())
        return;
    core::runCommand([&] {
        switch (which) {
        case First:
            d->first();
            break;
        case Prior:
            d->prior();
            break;
        case Next:
            d->next();
            break;
        case Last:
            d->last();
            break;
        case Insert:
            // Insert appends the new row.
            d->append();
            break;
        case Delete:
            // Only an Ok answer removes the row.
            if (core::MessageBox::show(core::MessageBox::Question, core::MessageBox::applicationTitle(),
                                       QStringLiteral("Eliminare il record?"),
                                       core::MessageBox::Ok | core::MessageBox::Cancel,
                                       core::MessageBox::Ok) == core::MessageBox::Ok)
                d->remove();
            break;
        case Edit:
            d->edit();
            break;
        case Post:
            d->post();
            break;
        case Cancel:
            d->cancel();
            break;
        case Refresh:
            d->refresh();
            break;
        // Present only so that the switch covers every enum value.
        case ButtonCount:
            break;
        }
    });
    // The buttons are refreshed right after the operation, besides through the watched signals.
    updateButtons();
}

void DBNav::updateButtons()
{
    const db::Dataset* d = m_dataset.data();
    const bool active = d && d->isActive();
    const bool editing = active && d->isEditing();
    const int count = active ? d->recordCount() : 0;
    const int row = active ? d->currentRow() : -1;
    // Count 3: row 0 disables First and Prior, row 2 disables Next and Last; row -1 disables all
    // four.
    const bool up = active && row > 0;
    const bool down = active && row >= 0 && row < count - 1;

    // Same order as Button. Delete needs at least one row, Edit needs no edit in progress, Post
    // and Cancel need one, and Insert and Refresh need only an active dataset.
    const bool enabled[ButtonCount] = {
        up, up, down, down, active, active && count > 0, active && !editing, editing, editing, active,
    };
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}
