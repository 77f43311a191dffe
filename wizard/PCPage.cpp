/*
 * Builds the PC inventory page: editors bound to the current pc row, then a grid of those rows
 * sorted by inventory code. Both memos and the grid take the window's extra height.
 */
#include "PCPage.h"

#include "PageLook.h"

#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"

using namespace widgets;

PCPage::PCPage(DataSource* pc, QWidget* parent) : PageForm(parent)
{
    setObjectName(QStringLiteral("PCPage"));
    addSection(QStringLiteral("Trattamento dei dati"));
    Codice = textEdit(pc, "CODICE", "Codice");
    Os = textEdit(pc, "OS", "Os");
    // The row spans kShort + 8 + 409. addRow widens Os with the window only when that reaches 512
    // pixels and Os is the wider field; otherwise both widths stay fixed.
    addRow({{QStringLiteral("Codice Inventariale"), true, Codice, PageLook::kShort},
            {QStringLiteral("Sistema operativo installato"), true, Os, 409}});
    // Each 73-pixel memo takes 9 parts of the extra height against the grid's 20.
    Tipo = memo(pc, "TIPO", "Tipo", 73);
    addField(QStringLiteral("Tipo di personal computer"), true, Tipo);
    Sw = memo(pc, "SW", "Sw", 73);
    addField(QStringLiteral("Software installati"), false, Sw);
    Connessione = textEdit(pc, "CONNESSIONE", "Connessione");
    addField(QStringLiteral("Connessione"), false, Connessione);

    addSection(QStringLiteral("Elenco PC Inventariati"));
    ElencoPC = grid(pc, "ElencoPC",
                    {{.field = QStringLiteral("CODICE")},
                     {.field = QStringLiteral("OS"), .width = 248},
                     {.field = QStringLiteral("TIPO"), .width = 170, .multiLine = true},
                     {.field = QStringLiteral("SW"), .width = 197, .multiLine = true},
                     {.field = QStringLiteral("CONNESSIONE"), .width = 319},
                     {.field = QStringLiteral("ID"), .hidden = true},
                     {.field = QStringLiteral("PROJECT_ID"), .hidden = true}},
                    162);
    // The grid lists the PCs by inventory code, whatever order the source returns.
    ElencoPC->sortByField(QStringLiteral("CODICE"));
    addWidget(ElencoPC);
}
