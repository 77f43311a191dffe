#pragma once

#include "PageForm.h"

namespace widgets {
class DBLookupComboBox;
}

// Page "Assegnazione compiti": which person works in which structure, with the tools used and any further
// responsibility, above the list of the assignments.
class AssignmentPage : public PageForm
{
    Q_OBJECT
public:
    AssignmentPage(widgets::DataSource* persone, widgets::DataSource* figure, widgets::DataSource* struttura,
                   QWidget* parent = nullptr);

    // "Cognome e Nome Incaricato / Addetto"
    widgets::DBLookupComboBox* cxDBLookupComboBox2;
    // "Struttura di riferimento"
    widgets::DBLookupComboBox* cxDBLookupComboBox3;
    widgets::DBMemo* Strumenti;
    widgets::DBMemo* RespAggiuntiva;
    widgets::DBGrid* ElencoAssegnazioni;
};
