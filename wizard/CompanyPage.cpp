/*
 * Builds the company page on PageForm with every editor bound to the one anagrafica row: the year
 * and issue date, the company's name and address, the titolare chosen from titolari, and a notes
 * memo. addRow and addField lay out the editors in the order they are called, which is also their
 * Tab order.
 */
#include "CompanyPage.h"

#include "PageLook.h"

#include "widgets/DBDateEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/DBTextEdit.h"

using namespace widgets;

CompanyPage::CompanyPage(DataSource* anagrafica, DataSource* titolari, QWidget* parent) : PageForm(parent)
{
    setObjectName(QStringLiteral("CompanyPage"));
    AnnoDps = textEdit(anagrafica, "ANNO_DPS", "AnnoDps");
    AnnoDps->setAlignment(Qt::AlignHCenter);
    AnnoDps->setTextColor(PageLook::kMaroon);
    AnnoDps->setBold(true);
    Emissione = new DBDateEdit(anagrafica, QStringLiteral("EMISSIONE"));
    Emissione->setObjectName(QStringLiteral("Emissione"));
    Emissione->setAlignment(Qt::AlignHCenter);
    Emissione->setTextColor(PageLook::kMaroon);
    Emissione->setBold(true);
    // If the two kShort widths plus the 8-pixel gap stay under 512 pixels (nine tenths of 569),
    // addRow fixes both widths and leaves the rest of the line empty.
    addRow({{QStringLiteral("Anno di riferimento D.P.S."), true, AnnoDps, PageLook::kShort},
            {QStringLiteral("Data di Emissione"), true, Emissione, PageLook::kShort}});

    addSection(QStringLiteral("Anagrafica Azienda"));
    RagSoc = textEdit(anagrafica, "RAGSOC", "RagSoc");
    RagSoc->setTextColor(PageLook::kPurple);
    RagSoc->setBold(true);
    addField(QStringLiteral("Ragione Sociale"), true, RagSoc);
    RagSoc2 = textEdit(anagrafica, "RAGSOC2", "RagSoc2");
    addField(QStringLiteral("2° Ragione Sociale"), false, RagSoc2);
    Indirizzo = textEdit(anagrafica, "INDIRIZZO", "Indirizzo");
    addField(QStringLiteral("Indirizzo"), true, Indirizzo);
    Cap = textEdit(anagrafica, "CAP", "Cap");
    Cap->setAlignment(Qt::AlignRight);
    Localita = textEdit(anagrafica, "LOCALITA", "Localita");
    Provincia = textEdit(anagrafica, "PROVINCIA", "Provincia");
    Provincia->setAlignment(Qt::AlignHCenter);
    // Località gets what is left of the column: 569 minus the two narrow fields and the two
    // 8-pixel gaps. The row then spans exactly 569 pixels, so addRow lets its widest field grow
    // with the window.
    addRow({{QStringLiteral("C.a.p."), true, Cap, PageLook::kNarrow},
            {QStringLiteral("Località"), true, Localita, kFullWidth - 2 * PageLook::kNarrow - 16},
            {QStringLiteral("Provincia"), true, Provincia, PageLook::kNarrow}});
    Piva = textEdit(anagrafica, "PIVA", "Piva");
    Cf = textEdit(anagrafica, "CF", "Cf");
    // Each half is (569 - 8) / 2 = 280, and the row spans 568 pixels. addRow replaces its widest
    // only on a strictly larger width, so with two equal widths the Partita I.V.A. field is the
    // one that widens, while Codice Fiscale stays at 280.
    addRow({{QStringLiteral("Partita I.V.A."), false, Piva, (kFullWidth - 8) / 2},
            {QStringLiteral("Codice Fiscale"), false, Cf, (kFullWidth - 8) / 2}});

    addSection(QStringLiteral("Dati del titolare del trattmento"));
    cxDBLookupComboBox1 = new DBLookupComboBox;
    cxDBLookupComboBox1->setObjectName(QStringLiteral("cxDBLookupComboBox1"));
    cxDBLookupComboBox1->setDataSource(anagrafica);
    cxDBLookupComboBox1->setDataField(QStringLiteral("TITOLARE_ID"));
    // The chosen titolare's ID is written into TITOLARE_ID of the company row, and the box shows
    // its RAGSOC.
    cxDBLookupComboBox1->setListSource(titolari, QStringLiteral("ID"), QStringLiteral("RAGSOC"));
    // The drop-down's three columns take 250 + 220 + 90 = 560 pixels.
    cxDBLookupComboBox1->setListColumns(
        {{.field = QStringLiteral("RAGSOC"), .caption = QStringLiteral("Cognome e Nome"), .width = 250},
         {.field = QStringLiteral("LUOGO_NASCITA"),
          .caption = QStringLiteral("Luogo di Nascita"),
          .width = 220},
         {.field = QStringLiteral("DATA_NASCITA"),
          .caption = QStringLiteral("Data di Nascita"),
          .width = 90}});
    addField(QStringLiteral("Titolare"), true, cxDBLookupComboBox1, 353);

    addSection(QStringLiteral("Dati Aggiuntivi"));
    // An 81-pixel memo takes 81 / 8 = 10 parts of any extra window height.
    Note = memo(anagrafica, "NOTE", "Note", 81);
    addField(QStringLiteral("Note"), false, Note);
}
