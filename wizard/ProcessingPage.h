#pragma once

#include "PageForm.h"

namespace widgets {
class DBLookupComboBox;
}

// Page "Elenco dei trattamenti dei dati": the processing operations, each with purpose, data subjects,
// nature of the data, the structure in charge and another structure taking part, above their list.
class ProcessingPage : public PageForm
{
    Q_OBJECT
public:
    ProcessingPage(widgets::DataSource* trattamento, widgets::DataSource* natura,
                   widgets::DataSource* struttura, QWidget* parent = nullptr);

    widgets::DBTextEdit* Finalita;
    widgets::DBTextEdit* Interessati;
    // "Natura dei dati"
    widgets::DBLookupComboBox* cxDBLookupComboBox4;
    // "Struttura di riferimento"
    widgets::DBLookupComboBox* cxDBLookupComboBox5;
    // "Altre strutture che concorrono al trattamento"
    widgets::DBLookupComboBox* cxDBLookupComboBox6;
    widgets::DBMemo* Strumenti;
    widgets::DBGrid* ElencoTrattamenti;
};
