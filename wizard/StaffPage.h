#pragma once

#include "PageForm.h"

class HelpIcon;

namespace widgets {
class DBDateEdit;
class DBGrid;
class DBLookupComboBox;
} // namespace widgets

// Page "Personal Incaricato": the persons charged with processing data, one at a time through the record
// navigator, each with role, birth data, address and log-in credentials, above the list of all of them.
class StaffPage : public PageForm
{
    Q_OBJECT
public:
    StaffPage(widgets::DataSource* figure, widgets::DataSource* incarichi, QWidget* parent = nullptr);

    widgets::DBTextEdit* RagSoc;
    // "Incarico"
    widgets::DBLookupComboBox* cxDBLookupComboBox7;
    widgets::DBTextEdit* LuogoNascita;
    widgets::DBDateEdit* DataNascita;
    widgets::DBTextEdit* Indirizzo;
    widgets::DBTextEdit* Cap;
    widgets::DBTextEdit* Localita;
    widgets::DBTextEdit* Provincia;
    widgets::DBTextEdit* UserId;
    widgets::DBTextEdit* Password;
    // The help icon beside the password; the window shows the "UID" help when it is clicked.
    HelpIcon* Image1;
    widgets::DBGrid* ElencoPersonale;
};
