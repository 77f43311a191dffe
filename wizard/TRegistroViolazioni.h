#pragma once

#include "core/FormStorage.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class DBNav;
class QLabel;
class QSplitter;
class QTimer;
class TDMMain;

namespace widgets {
class DataSource;
class DBCheckBox;
class DBDateTimeEdit;
class DBGrid;
class DBMemo;
class DBTextEdit;
} // namespace widgets

// "Registro delle violazioni": the personal-data breaches of the project (GDPR art. 33(5)), in a list with
// a record navigator and a form for the current one. The deadline of the notification to the Garante
// (72 hours from the discovery) is computed and shown, in the list and in the form, in red when it was
// missed (notified later, or not notified by now) and no reason for the delay is given.
//
// Data rules as on the pages: every editor writes into the row at once, the data module's rules give a new
// breach its project and commit every post and delete; a row is posted when another one is chosen, and a
// refused post keeps it in edit with the data layer's message. Every way of closing (Chiudi, Esc, the title
// bar) posts the pending edit first, asking as the main window does when the rules refuse it.
class TRegistroViolazioni : public QDialog
{
    Q_OBJECT
public:
    explicit TRegistroViolazioni(TDMMain& dm, QWidget* parent = nullptr);
    ~TRegistroViolazioni() override;

    void done(int result) override;

    // What "now" is for a deadline not yet passed; tests set a fixed one. Shown again at once.
    void setClock(std::function<QDateTime()> clock);

    static const QString& caption();

private:
    QWidget* createList();
    QWidget* createForm();
    void updateDeadline();
    bool postAll();
    void Anteprima();
    void Esporta();

    TDMMain& m_dm;
    widgets::DataSource* dsViolazioni;

    QSplitter* Splitter;
    DBNav* Navigatore;
    widgets::DBGrid* Violazioni;
    widgets::DBDateTimeEdit* DataViolazione;
    widgets::DBDateTimeEdit* DataScoperta;
    QLabel* Termine;
    widgets::DBDateTimeEdit* DataNotifica;
    widgets::DBMemo* MotivoRitardo;
    widgets::DBCheckBox* Riservatezza;
    widgets::DBCheckBox* Integrita;
    widgets::DBCheckBox* Disponibilita;
    widgets::DBMemo* Descrizione;
    widgets::DBMemo* CategorieInteressati;
    widgets::DBTextEdit* NumInteressati;
    widgets::DBMemo* CategorieRegistrazioni;
    widgets::DBTextEdit* NumRegistrazioni;
    widgets::DBMemo* Conseguenze;
    widgets::DBMemo* Misure;
    widgets::DBCheckBox* Notificata;
    widgets::DBMemo* MotivoNotifica;
    widgets::DBCheckBox* Comunicata;
    widgets::DBMemo* MotivoComunicazione;
    QTimer* Orologio;

    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    bool m_opened = false;

    // Declared last: its destroy-time save reads the window's state.
    core::FormStorage FS;
};
