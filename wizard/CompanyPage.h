#pragma once

#include "PageForm.h"

namespace widgets {
class DataSource;
class DBDateEdit;
class DBLookupComboBox;
class DBMemo;
class DBTextEdit;
} // namespace widgets

// Page "Dati Principali": the project's company row, the year and date of issue of the document and the
// titolare chosen among the project's persons. It has no record navigator: the row is kept in edit while
// the page is shown.
class CompanyPage : public PageForm
{
    Q_OBJECT
public:
    CompanyPage(widgets::DataSource* anagrafica, widgets::DataSource* titolari, QWidget* parent = nullptr);

    widgets::DBTextEdit* AnnoDps;
    widgets::DBDateEdit* Emissione;
    widgets::DBTextEdit* RagSoc;
    widgets::DBTextEdit* RagSoc2;
    widgets::DBTextEdit* Indirizzo;
    widgets::DBTextEdit* Cap;
    widgets::DBTextEdit* Localita;
    widgets::DBTextEdit* Provincia;
    widgets::DBTextEdit* Piva;
    widgets::DBTextEdit* Cf;
    // "Titolare"
    widgets::DBLookupComboBox* cxDBLookupComboBox1;
    widgets::DBMemo* Note;
};
