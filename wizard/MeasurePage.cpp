/*
 * Builds a measure page from a card list and an optional note. The cards follow the shared dataset
 * only while setActive(true). Their cardsChanged signal is passed on as tabChainChanged so the
 * window rebuilds its Tab order. fitNote sizes the note at construction and again on font or style
 * changes.
 */
#include "MeasurePage.h"

#include "widgets/DBCardList.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>

using namespace widgets;

MeasurePage::MeasurePage(DataSource* misure, const QColor& listColor, const QString& note,
                         const QSize& noteSize, QWidget* parent)
    : PageForm(parent), m_source(misure)
{
    setObjectName(QStringLiteral("MeasurePage"));
    Cards = new DBCardList;
    Cards->setObjectName(QStringLiteral("Cards"));
    Cards->setNumberField(QStringLiteral("ORDINE"));
    Cards->setTextField(QStringLiteral("MISURA"));
    Cards->setListColor(listColor);
    Cards->setCardSize(QSize(540, 107));
    Cards->setMinimumSize(557, 322);
    Cards->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Adding or removing a card changes the editors, so the window must rethread its Tab chain.
    connect(Cards, &DBCardList::cardsChanged, this, &PageForm::tabChainChanged);
    addSpacing(6);
    // With false the list skips join(); tabChain() offers its first card instead. Its height of
    // 322 earns 322 / 8 = 40 parts of extra height.
    addWidget(Cards, false);
    if (!note.isEmpty()) {
        Note = new QLabel(note);
        Note->setObjectName(QStringLiteral("Note"));
        Note->setWordWrap(true);
        // Without a valid size, the note is 557 wide and at least 30 high.
        Note->setFixedWidth(noteSize.isValid() ? noteSize.width() : 557);
        m_noteHeight = noteSize.isValid() ? noteSize.height() : 30;
        addSpacing(6);
        addWidget(Note, false);
        fitNote();
    }
}

void MeasurePage::fitNote()
{
    if (Note)
        Note->setMinimumHeight(qMax(m_noteHeight, Note->heightForWidth(Note->width())));
}

void MeasurePage::changeEvent(QEvent* event)
{
    PageForm::changeEvent(event);
    // The page takes the window's font once it is mounted; the note's lines change with it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitNote();
}

void MeasurePage::setActive(bool active)
{
    // A null source detaches the cards, so a hidden page builds none.
    Cards->setDataSource(active ? m_source : nullptr);
}

QList<QWidget*> MeasurePage::tabChain() const
{
    // The list walks its own cards; only its first card joins the window's chain.
    if (QWidget* first = Cards->cardEditor(0))
        return {first};
    return {};
}
