/*
 * Builds the structure page: an editor for a structure's description and memos for its activities
 * and tasks, all bound to `struttura`, over a grid listing every structure sorted by description.
 */
#include "StructurePage.h"

#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"

using namespace widgets;

StructurePage::StructurePage(DataSource* struttura, QWidget* parent) : PageForm(parent)
{
    setObjectName(QStringLiteral("StructurePage"));
    addSection(QStringLiteral("Struttura Organizzativa"));
    Struttura = textEdit(struttura, "STRUTTURA", "Struttura");
    addField(QStringLiteral("Descrizione struttura"), true, Struttura);
    DatiTrattati = memo(struttura, "DATI_TRATTATI", "DatiTrattati", 89);
    addField(QStringLiteral("Descrizione delle attività"), true, DatiTrattati);
    Compiti = memo(struttura, "COMPITI", "Compiti", 89);
    addField(QStringLiteral("Compiti assegnati alla struttura"), true, Compiti);

    addSection(QStringLiteral("Elenco delle strutture"));
    // The two memo columns are marked multiLine because they hold the memos' text. ID and
    // PROJECT_ID are in the model but hidden.
    ElencoStrutture = grid(struttura, "ElencoStrutture",
                           {{.field = QStringLiteral("STRUTTURA"), .width = 268},
                            {.field = QStringLiteral("DATI_TRATTATI"), .width = 151, .multiLine = true},
                            {.field = QStringLiteral("COMPITI"), .width = 148, .multiLine = true},
                            {.field = QStringLiteral("ID"), .hidden = true},
                            {.field = QStringLiteral("PROJECT_ID"), .hidden = true}},
                           162);
    // Here the columns are fitted to the grid's width, unlike the processing list, whose 914 px of
    // columns keep their set widths.
    ElencoStrutture->setFitColumns(true);
    // The list is ordered by STRUTTURA, the description the first editor shows.
    ElencoStrutture->sortByField(QStringLiteral("STRUTTURA"));
    addWidget(ElencoStrutture);
}
