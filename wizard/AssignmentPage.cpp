/*
 * Builds the assignment page on PageForm as one column: a section of editors bound to the current
 * persone row, then a grid listing those same rows. Each lookup combo stores an ID in persone and
 * shows a name from figure or struttura. The grid resolves the same two IDs through the same
 * sources, so it shows names where the row holds IDs. Each addField and addWidget call joins the
 * page's Tab chain, so the order of the calls is the Tab order.
 */
#include "AssignmentPage.h"

#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"

using namespace widgets;

AssignmentPage::AssignmentPage(DataSource* persone, DataSource* figure, DataSource* struttura,
                               QWidget* parent)
    : PageForm(parent)
{
    setObjectName(QStringLiteral("AssignmentPage"));
    addSection(QStringLiteral("Incaricato/Addetto"));
    cxDBLookupComboBox2 = new DBLookupComboBox;
    cxDBLookupComboBox2->setObjectName(QStringLiteral("cxDBLookupComboBox2"));
    cxDBLookupComboBox2->setDataSource(persone);
    cxDBLookupComboBox2->setDataField(QStringLiteral("FIGURA_ID"));
    // The drop-down offers the figure rows keyed by ID. Choosing one writes its ID into FIGURA_ID,
    // and the box shows that row's RAGSOC.
    cxDBLookupComboBox2->setListSource(figure, QStringLiteral("ID"), QStringLiteral("RAGSOC"));
    // Birth date and place beside the name set apart rows whose names match.
    cxDBLookupComboBox2->setListColumns({{.field = QStringLiteral("RAGSOC")},
                                         {.field = QStringLiteral("DATA_NASCITA")},
                                         {.field = QStringLiteral("LUOGO_NASCITA")}});
    // A width of 353 fixes the box's width, so addField keeps it at the left rather than spanning
    // the column.
    addField(QStringLiteral("Cognome e Nome Incaricato / Addetto"), true, cxDBLookupComboBox2, 353);
    cxDBLookupComboBox3 = new DBLookupComboBox;
    cxDBLookupComboBox3->setObjectName(QStringLiteral("cxDBLookupComboBox3"));
    cxDBLookupComboBox3->setDataSource(persone);
    cxDBLookupComboBox3->setDataField(QStringLiteral("STRUTTURA_ID"));
    cxDBLookupComboBox3->setListSource(struttura, QStringLiteral("ID"), QStringLiteral("STRUTTURA"));
    addField(QStringLiteral("Struttura di riferimento"), true, cxDBLookupComboBox3, 353);
    // Memos span the column and share extra window height by their designed height over 8: this
    // one gets 73 / 8 = 9 parts.
    Strumenti = memo(persone, "STRUMENTI", "Strumenti", 73);
    addField(QStringLiteral("Strumenti utilizzati"), true, Strumenti);
    RespAggiuntiva = memo(persone, "RESP_AGGIUNTIVA", "RespAggiuntiva", 73);
    addField(QStringLiteral("Responsabilità aggiuntive"), false, RespAggiuntiva);

    addSection(QStringLiteral("Elenco delle Assegnazioni"));
    // The three trailing columns stay hidden. The grid is at least 162 high, so it takes 162 / 8 =
    // 20 parts of the extra height against 9 for each memo.
    ElencoAssegnazioni = grid(persone, "ElencoAssegnazioni",
                              {{.field = QStringLiteral("FIGURA_ID"),
                                .lookupSource = figure,
                                .lookupKey = QStringLiteral("ID"),
                                .lookupResult = QStringLiteral("RAGSOC")},
                               {.field = QStringLiteral("STRUTTURA_ID"),
                                .lookupSource = struttura,
                                .lookupKey = QStringLiteral("ID"),
                                .lookupResult = QStringLiteral("STRUTTURA")},
                               {.field = QStringLiteral("STRUMENTI"), .multiLine = true},
                               {.field = QStringLiteral("RESP_AGGIUNTIVA"), .multiLine = true},
                               {.field = QStringLiteral("ID"), .hidden = true},
                               {.field = QStringLiteral("PROJECT_ID"), .hidden = true},
                               {.field = QStringLiteral("RESPONSABILITA"), .hidden = true}},
                              162);
    ElencoAssegnazioni->setFitColumns(true);
    // By the names shown, which is what the user reads.
    ElencoAssegnazioni->sortByField(QStringLiteral("FIGURA_ID"));
    // The grid has no maximum width, so addWidget spans it across the column through place(), and
    // it joins the Tab chain last.
    addWidget(ElencoAssegnazioni);
}
