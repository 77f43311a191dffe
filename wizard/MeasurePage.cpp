#include "MeasurePage.h"

#include "widgets/DBCardList.h"
#include "widgets/DataSource.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace widgets;

MeasurePage::MeasurePage(DataSource* misure, const QColor& listColor, const QString& note, QWidget* parent)
    : PageForm(parent)
{
    setObjectName(QStringLiteral("MeasurePage"));
    Cards = new DBCardList;
    Cards->setObjectName(QStringLiteral("Cards"));
    Cards->setNumberField(QStringLiteral("ORDINE"));
    Cards->setTextField(QStringLiteral("MISURA"));
    Cards->setListColor(listColor);
    Cards->setCardSize(QSize(540, 107));
    Cards->setFixedSize(557, 322);
    Cards->setDataSource(misure);
    // Connected after the card list's own connections, so the cards exist when the chain is read again.
    if (db::Dataset* dataset = misure->dataset()) {
        connect(dataset, &db::Dataset::rowInserted, this, &PageForm::tabChainChanged);
        connect(dataset, &db::Dataset::rowRemoved, this, &PageForm::tabChainChanged);
        connect(dataset, &db::Dataset::rowsReset, this, &PageForm::tabChainChanged);
    }
    addSpacing(6);
    addWidget(Cards, false);
    if (!note.isEmpty()) {
        Note = new QLabel(note);
        Note->setObjectName(QStringLiteral("Note"));
        Note->setWordWrap(true);
        Note->setFixedWidth(557);
        Note->setMinimumHeight(30);
        addSpacing(6);
        addWidget(Note, false);
    }
}

QList<QWidget*> MeasurePage::tabChain() const
{
    QList<QWidget*> chain;
    for (int row = 0; row < Cards->cardCount(); ++row)
        chain << Cards->cardEditor(row);
    return chain;
}
