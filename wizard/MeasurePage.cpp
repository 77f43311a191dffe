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
    Cards->setFixedSize(557, 322);
    connect(Cards, &DBCardList::cardsChanged, this, &PageForm::tabChainChanged);
    addSpacing(6);
    addWidget(Cards, false);
    if (!note.isEmpty()) {
        Note = new QLabel(note);
        Note->setObjectName(QStringLiteral("Note"));
        Note->setWordWrap(true);
        Note->setFixedWidth(noteSize.isValid() ? noteSize.width() : 557);
        m_noteHeight = noteSize.isValid() ? noteSize.height() : 30;
        Note->setMinimumHeight(m_noteHeight);
        addSpacing(6);
        addWidget(Note, false);
    }
}

void MeasurePage::showEvent(QShowEvent* event)
{
    fitNote();
    PageForm::showEvent(event);
}

void MeasurePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        fitNote();
    PageForm::changeEvent(event);
}

void MeasurePage::fitNote()
{
    if (Note)
        Note->setMinimumHeight(qMax(m_noteHeight, Note->heightForWidth(Note->width())));
}

void MeasurePage::setActive(bool active)
{
    Cards->setDataSource(active ? m_source : nullptr);
}

QList<QWidget*> MeasurePage::tabChain() const
{
    // The list walks its own cards; only its first card joins the window's chain.
    if (QWidget* first = Cards->cardEditor(0))
        return {first};
    return {};
}
