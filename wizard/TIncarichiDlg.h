#pragma once

#include <QDialog>

class DBNav;
class QLabel;
class QPushButton;
class TDMMain;

namespace widgets {
class DataSource;
class DBTextEdit;
} // namespace widgets

// "Incarichi": the roles a person can hold, edited one at a time on the data module's dataset Incarichi
// with the record navigator. The data module's rules number a new role (highest code plus 1) and commit
// every post; the dialog neither opens nor closes the dataset, so the current row stays where it was.
//
// Every way of closing (OK, Annulla, Esc, the title bar) passes through FormCloseQuery: a pending edit is
// posted when the result is OK and dropped otherwise. A refused post keeps the dialog open.
class TIncarichiDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TIncarichiDlg(TDMMain& dm, QWidget* parent = nullptr);

    widgets::DataSource* dsIncarichi;
    QLabel* Label1;
    // "Incarico": every letter typed becomes upper case.
    widgets::DBTextEdit* DBEdit1;
    DBNav* DBNavigator1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Runs FormCloseQuery with `result` as the dialog's result and closes only when it allows it.
    void done(int result) override;

private:
    // True when the dialog may close; a post that fails has shown its error and returns false.
    bool FormCloseQuery(int result);

    TDMMain& m_dm;
};
