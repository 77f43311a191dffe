/*
 * Builds the connectivity page: three editors bound to the current connessioni row, then a grid of
 * those rows. The 77-pixel memo and the 162-pixel grid share the window's extra height 9 to 20.
 */
#include "ConnectivityPage.h"

#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"

using namespace widgets;

ConnectivityPage::ConnectivityPage(DataSource* connessioni, QWidget* parent) : PageForm(parent)
{
    setObjectName(QStringLiteral("ConnectivityPage"));
    addSection(QStringLiteral("Tipoligia di connessione"));
    Connessione = textEdit(connessioni, "CONNESSIONE", "Connessione");
    addField(QStringLiteral("Connettività"), true, Connessione);
    Apparecchio = memo(connessioni, "APPARECCHIO", "Apparecchio", 77);
    addField(QStringLiteral("Descrizione dell'apparecchiatura per la connessione"), true, Apparecchio);
    Provider = textEdit(connessioni, "PROVIDER", "Provider");
    addField(QStringLiteral("Provider utilizzato per la connessione"), true, Provider);

    addSection(QStringLiteral("Elenco delle connessioni"));
    // CONNESSIONE and APPARECCHIO get set widths and PROVIDER none, while ID and PROJECT_ID stay
    // hidden. No sort is set, so the rows keep the source's order.
    ElencoConnessioni = grid(connessioni, "ElencoConnessioni",
                             {{.field = QStringLiteral("CONNESSIONE"), .width = 251},
                              {.field = QStringLiteral("APPARECCHIO"), .width = 171, .multiLine = true},
                              {.field = QStringLiteral("PROVIDER")},
                              {.field = QStringLiteral("ID"), .hidden = true},
                              {.field = QStringLiteral("PROJECT_ID"), .hidden = true}},
                             162);
    addWidget(ElencoConnessioni);
}
