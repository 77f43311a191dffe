/*
 * Builds the processing page. Its editors are bound to `trattamento`, and lookup boxes store ids
 * and show their text from `natura` and `struttura`. The grid below lists the same records, with
 * the ids turned back into text through the same sources.
 */
#include "ProcessingPage.h"

#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"

using namespace widgets;

namespace {

// The two structure boxes differ only in field and name. Each stores the chosen row's ID in
// `field` of trattamento and shows its STRUTTURA, with COMPITI and DATI_TRATTATI listed beside it.
DBLookupComboBox* structureBox(DataSource* trattamento, DataSource* struttura, const char* field,
                               const char* name)
{
    auto* box = new DBLookupComboBox;
    box->setObjectName(QLatin1String(name));
    box->setDataSource(trattamento);
    box->setDataField(QLatin1String(field));
    box->setListSource(struttura, QStringLiteral("ID"), QStringLiteral("STRUTTURA"));
    box->setListColumns({{.field = QStringLiteral("STRUTTURA")},
                         {.field = QStringLiteral("COMPITI")},
                         {.field = QStringLiteral("DATI_TRATTATI")}});
    return box;
}

// A visible grid column `width` wide. With a `source`, the stored value is an ID, shown as that
// source's `result` field from the row whose ID matches it.
ModelColumn shown(const char* field, int width, DataSource* source = nullptr, const char* result = nullptr)
{
    ModelColumn c{.field = QLatin1String(field), .width = width};
    if (source) {
        c.lookupSource = source;
        c.lookupKey = QStringLiteral("ID");
        c.lookupResult = QLatin1String(result);
    }
    return c;
}

} // namespace

ProcessingPage::ProcessingPage(DataSource* trattamento, DataSource* natura, DataSource* struttura,
                               QWidget* parent)
    : PageForm(parent)
{
    setObjectName(QStringLiteral("ProcessingPage"));
    addSection(QStringLiteral("Trattamento dei dati"));
    Finalita = textEdit(trattamento, "FINALITA", "Finalita");
    addField(QStringLiteral("Finalità perseguita o attività svolta"), true, Finalita);
    Interessati = textEdit(trattamento, "INTERESSATI", "Interessati");
    addField(QStringLiteral("Categorie di interessati"), true, Interessati);
    cxDBLookupComboBox4 = new DBLookupComboBox;
    cxDBLookupComboBox4->setObjectName(QStringLiteral("cxDBLookupComboBox4"));
    cxDBLookupComboBox4->setDataSource(trattamento);
    cxDBLookupComboBox4->setDataField(QStringLiteral("NATURA_ID"));
    cxDBLookupComboBox4->setListSource(natura, QStringLiteral("ID"), QStringLiteral("NATURA"));
    // As wide as the structure boxes below it: the longest nature ("Dati idonei a rivelare lo stato di
    // salute") must show whole.
    addField(QStringLiteral("Natura dei dati"), true, cxDBLookupComboBox4, 329);
    // The two structure boxes share one list source but write separate fields of the same record.
    cxDBLookupComboBox5 = structureBox(trattamento, struttura, "STRUTTURA_ID", "cxDBLookupComboBox5");
    addField(QStringLiteral("Struttura di riferimento"), true, cxDBLookupComboBox5, 329);
    cxDBLookupComboBox6 = structureBox(trattamento, struttura, "CONCORRENTI_ID", "cxDBLookupComboBox6");
    addField(QStringLiteral("Altre strutture che concorrono al trattamento"), true, cxDBLookupComboBox6, 329);
    Strumenti = memo(trattamento, "STRUMENTI", "Strumenti", 89);
    addField(QStringLiteral("Descrizione degli strumenti utilizzati"), true, Strumenti);

    addSection(QStringLiteral("Elenco dei trattamenti"));
    // The six visible columns together take 914 px (169 + 197 + 94 + 115 + 126 + 213). The three
    // lookup columns show natura or struttura text instead of the stored ID.
    QList<ModelColumn> columns = {shown("FINALITA", 169),
                                  shown("INTERESSATI", 197),
                                  shown("NATURA_ID", 94, natura, "NATURA"),
                                  shown("STRUTTURA_ID", 115, struttura, "STRUTTURA"),
                                  shown("CONCORRENTI_ID", 126, struttura, "STRUTTURA"),
                                  shown("STRUMENTI", 213)};
    // These fields stay in the grid's model but are not shown. The location and backup-copy fields
    // have no editor on this page either.
    for (const char* field :
         {"ID", "PROJECT_ID", "UBICAZIONELOGICA", "UBICAZIONEFISICA", "COPIESICUREZZA", "UBICAZIONECOPIE"})
        columns << ModelColumn{.field = QLatin1String(field), .hidden = true};
    ElencoTrattamenti = grid(trattamento, "ElencoTrattamenti", columns, 162);
    // Unlike the structure and staff lists, the columns keep the widths set above rather than
    // being fitted to the grid's width.
    ElencoTrattamenti->setFitColumns(false);
    addWidget(ElencoTrattamenti);
}
