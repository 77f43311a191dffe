/*
 * Builds the staff page. Editors bound to `figure` edit one person at a time, and the role lookup
 * stores an INCARICO_ID chosen from `incarichi`. A help icon is placed into the credentials' row
 * after that row is built. The list below shows only the name and birth columns, sorted by name.
 */
#include "StaffPage.h"

#include "HelpIcon.h"
#include "PageLook.h"

#include "widgets/DBDateEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBTextEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace widgets;

StaffPage::StaffPage(DataSource* figure, DataSource* incarichi, QWidget* parent) : PageForm(parent)
{
    setObjectName(QStringLiteral("StaffPage"));
    addSection(QStringLiteral("Anagrafica Operatore"));
    RagSoc = textEdit(figure, "RAGSOC", "RagSoc");
    // The name is purple and bold, the birth data maroon and bold, and the credentials dark grey
    // and bold, all from PageLook.
    RagSoc->setTextColor(PageLook::kPurple);
    RagSoc->setBold(true);
    cxDBLookupComboBox7 = new DBLookupComboBox;
    cxDBLookupComboBox7->setObjectName(QStringLiteral("cxDBLookupComboBox7"));
    cxDBLookupComboBox7->setDataSource(figure);
    cxDBLookupComboBox7->setDataField(QStringLiteral("INCARICO_ID"));
    cxDBLookupComboBox7->setListSource(incarichi, QStringLiteral("ID"), QStringLiteral("INCARICO"));
    cxDBLookupComboBox7->setUpperCase(true);
    // The name is 329 px wide, and the role takes the rest of kFullWidth after the name and an 8
    // px gap.
    addRow({{QStringLiteral("Cognome e Nome"), true, RagSoc, 329},
            {QStringLiteral("Incarico"), true, cxDBLookupComboBox7, kFullWidth - 329 - 8}});

    LuogoNascita = textEdit(figure, "LUOGO_NASCITA", "LuogoNascita");
    LuogoNascita->setTextColor(PageLook::kMaroon);
    LuogoNascita->setBold(true);
    DataNascita = new DBDateEdit(figure, QStringLiteral("DATA_NASCITA"));
    DataNascita->setObjectName(QStringLiteral("DataNascita"));
    DataNascita->setAlignment(Qt::AlignHCenter);
    DataNascita->setTextColor(PageLook::kMaroon);
    DataNascita->setBold(true);
    addRow({{QStringLiteral("Luogo di Nascita"), true, LuogoNascita, 329},
            {QStringLiteral("Data di Nascita"), true, DataNascita, PageLook::kShort}});

    Indirizzo = textEdit(figure, "INDIRIZZO", "Indirizzo");
    addField(QStringLiteral("Indirizzo di residenza"), false, Indirizzo);
    Cap = textEdit(figure, "CAP", "Cap");
    Cap->setAlignment(Qt::AlignRight);
    Localita = textEdit(figure, "LOCALITA", "Localita");
    Provincia = textEdit(figure, "PROVINCIA", "Provincia");
    Provincia->setAlignment(Qt::AlignHCenter);
    addRow({{QStringLiteral("C.a.p."), false, Cap, PageLook::kNarrow},
            {QStringLiteral("Località"), false, Localita, kFullWidth - 2 * PageLook::kNarrow - 16},
            {QStringLiteral("Provincia"), false, Provincia, PageLook::kNarrow}});

    addSection(QStringLiteral("Credenziali di accesso"));
    UserId = textEdit(figure, "USERID", "UserId");
    Password = textEdit(figure, "PASSWORD", "Password");
    // The password is masked in its editor. PASSWORD stays in the grid's model below as a hidden
    // column.
    Password->setEchoMode(QLineEdit::Password);
    for (DBTextEdit* credential : {UserId, Password}) {
        credential->setTextColor(PageLook::kGrey);
        credential->setBold(true);
    }
    addRow(
        {{QStringLiteral("User ID"), true, UserId, 200}, {QStringLiteral("Password"), true, Password, 200}});
    // The icon sits at the end of the credentials' row, level with the editors.
    auto* row = qobject_cast<QHBoxLayout*>(column()->itemAt(column()->count() - 1)->layout());
    Image1 = new HelpIcon(QStringLiteral("images/Help.gif"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Inserted before the row's last item rather than appended, so that item keeps its place at
    // the row's end.
    row->insertWidget(row->count() - 1, Image1, 0, Qt::AlignBottom);

    addSection(QStringLiteral("Elenco del personale incaricato"));
    // Builds a column that is kept in the grid's model but not shown and has no width.
    const auto hidden = [](const char* field) {
        return ModelColumn{.field = QLatin1String(field), .hidden = true};
    };
    // Only the name, birthplace and birth date are visible. Credentials, address, STATO and the
    // role's ID are loaded but hidden.
    ElencoPersonale = grid(figure, "ElencoPersonale",
                           {{.field = QStringLiteral("RAGSOC")},
                            {.field = QStringLiteral("LUOGO_NASCITA")},
                            {.field = QStringLiteral("DATA_NASCITA")},
                            hidden("ID"),
                            hidden("USERID"),
                            hidden("PASSWORD"),
                            hidden("PROJECT_ID"),
                            hidden("INDIRIZZO"),
                            hidden("LOCALITA"),
                            hidden("CAP"),
                            hidden("PROVINCIA"),
                            hidden("STATO"),
                            hidden("INCARICO_ID")},
                           162);
    ElencoPersonale->setFitColumns(true);
    // The list is ordered by RAGSOC, the same field the name editor shows.
    ElencoPersonale->sortByField(QStringLiteral("RAGSOC"));
    addWidget(ElencoPersonale);
}
