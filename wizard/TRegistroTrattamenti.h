#pragma once

#include "core/FormStorage.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class TDMMain;

namespace db {
class Dataset;
}

namespace widgets {
class DataSource;
class DBChoiceBox;
class DBGrid;
class DBMemo;
class DBTextEdit;
} // namespace widgets

// "Registro dei trattamenti": what GDPR art. 30(1) asks beyond the DPS, typed once over the same rows.
// At the top the titolare's contacts, the DPO, the representative and the joint controllers (the company
// row, Anagrafica); below, the processing operations of page 5 (Trattamento) in a list that marks each row
// complete or not and counts them, and for the current row a form of the register's own items (legal
// bases, categories of data and recipients, transfers and safeguards, erasure time limits).
//
// Data rules as on the pages: every editor writes into the row at once; a row is posted (and committed by
// the data module's rule) when another row is chosen, and a refused post keeps the row in edit with the
// data layer's message. The company row has no commit rule: it is posted and committed when the focus
// leaves its fields and when the window closes. Every way of closing (Chiudi, Esc, the title bar) settles
// the pending edits first, asking as the main window does when the rules refuse one. Datasets that the
// window opened are closed with it; those a page keeps open stay open.
class TRegistroTrattamenti : public QDialog
{
    Q_OBJECT
public:
    explicit TRegistroTrattamenti(TDMMain& dm, QWidget* parent = nullptr);
    ~TRegistroTrattamenti() override;

    // Settles the pending edits (see the class comment) and closes only when that allows it.
    void done(int result) override;

    // The rows complete for the register, and all rows, as the count below the list says.
    int completeCount() const { return m_complete; }
    int rowCount() const;

    static const QString& caption();

private:
    void createCompany(QGroupBox* box);
    QWidget* createList();
    QWidget* createForm();

    // The company row posted and committed, as the company page does when it is left.
    void postCompany();
    // Before a document is made: every edit posted (errors reach the error box). False when one is refused.
    bool postAll();
    void updateCount();
    void updateCurrent();
    void proposeCategories();
    void Anteprima();
    void Esporta();

    TDMMain& m_dm;
    widgets::DataSource* dsAnagrafica;
    widgets::DataSource* dsTrattamento;
    widgets::DataSource* dsNatura;
    widgets::DataSource* dsStruttura;

    QGroupBox* Titolare;
    QLabel* RagioneSociale;
    QLabel* CompanyNote;
    widgets::DBTextEdit* Email;
    widgets::DBTextEdit* Pec;
    widgets::DBTextEdit* Telefono;
    widgets::DBTextEdit* DpoNome;
    widgets::DBTextEdit* DpoContatti;
    widgets::DBTextEdit* Rappresentante;
    widgets::DBMemo* Contitolari;

    QSplitter* Splitter;
    widgets::DBGrid* Trattamenti;
    QLabel* Conteggio;
    QLabel* Corrente;
    QLabel* Mancanti;
    widgets::DBChoiceBox* BaseGiuridica;
    widgets::DBChoiceBox* BaseParticolari;
    widgets::DBMemo* BaseNote;
    widgets::DBMemo* CategorieDati;
    QPushButton* Proponi;
    widgets::DBMemo* Destinatari;
    widgets::DBTextEdit* Trasferimenti;
    widgets::DBMemo* Garanzie;
    widgets::DBMemo* TerminiCancellazione;

    // The datasets this window opened, closed with it.
    QList<db::Dataset*> m_opened;
    int m_complete = 0;

    // Declared last: its destroy-time save reads the window's state.
    core::FormStorage FS;
};
