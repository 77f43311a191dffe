#pragma once

#include "KeyboardLocks.h"
#include "PageManager.h"

#include "core/FormStorage.h"

#include <QDateTime>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolButton;
class DBNav;
class HelpView;
class TDMMain;
namespace db {
class Dataset;
} // namespace db
class PageForm;
class CompanyPage;
class StaffPage;
class StructurePage;
class AssignmentPage;
class ProcessingPage;
class PCPage;
class ConnectivityPage;
class MeasurePage;

namespace widgets {
class DataSource;
}

// The main window: the fourteen wizard pages walked with "< I&ndietro" and "&Avanti >", the help pane at
// the left, the menu bar with every command, the record navigator shared by the data pages and the
// status bar. The data module must outlive it.
//
// Its widgets and actions are its own: every one has an object name (the system's component name), by which
// tests find them.
class TWinMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TWinMain(TDMMain& dm, QWidget* parent = nullptr);
    ~TWinMain() override;

    // Pages, in the fixed order.
    enum Page
    {
        PageDefault,
        PageDatiPrincipali,
        PagePersonale,
        PageStruttura,
        PageAssegnazione,
        PageTrattamenti,
        PagePC,
        PageConnettivita,
        PageMisureElettroniche,
        PageMisurePassword,
        PageMisureInformatiche,
        PageContromisureFisiche,
        PageContromisureProcedurali,
        PageFinale,
        PageCount
    };

    // The page shown.
    int currentPage() const { return PM.current(); }
    // Moves to page `index` as the buttons do: the leave handler of the page shown, the enter handler of the
    // target, then the target on screen; an error stops the move there and reaches the error box. False
    // when nothing moved.
    bool goToPage(int index);

    // Ends the session without asking anything, as when the desktop logs out: nobody is left to answer a box.
    // The current page is left as a page change would leave it, so that its pending edit is posted where the
    // data rules accept it; then an edit still pending elsewhere (a register window open over the page) is
    // posted the same way, and everything is committed. A refusal is written to stderr and that edit is not
    // saved. The window stays as it is; ending the program is the caller's part.
    void endSession();

    // The update check of CheckUpdate; the application sets it (this library does not know it).
    void setCheckUpdate(std::function<void()> check) { m_checkUpdate = std::move(check); }
    // The status-bar clock's time source and the lock keys' source; tests set fixed ones. The status bar
    // shows them at once.
    void setClock(std::function<QDateTime()> clock);
    void setKeyboardLocks(std::function<KeyboardLocks()> locks);

    // The maker's home page: key BrowseURL1_URL of section Internet in the settings file, else the default.
    static QString homePage();
    static const QString& defaultHomePage();

    void ShowHelp(const QString& name);
    void ShowIntro(const QString& name);
    QString GetCurrentTipo() const { return m_currentTipo; }

    // Whether overwrite mode is on (the Insert key toggles it), as the status bar shows it.
    bool overwrite() const { return m_overwrite; }

    // Before the window closes or the data are switched: every pending edit is posted and committed, as a
    // page change would. An edit the data rules refuse is put to the user, naming the reason and what was
    // about to happen (`action`, "chiudere il programma"): drop it and go on (true), or stay to correct it
    // (false).
    bool settlePendingEdits(const QString& action);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Actions of the menu bar and the buttons.
    QAction* PrevAct;
    QAction* NextAct;
    QAction* GeneraAct;
    QAction* FileExit1;
    QAction* actIncarichi;
    QAction* actRegistro;
    QAction* actViolazioni;
    QAction* PrintUsers;
    QAction* dxBarButton2;
    QAction* actRipristinaDPS;
    QAction* BrowseURL1;
    QAction* CheckUpdate;
    QAction* Action1;
    QAction* ChangeDB;
    QAction* Info;
    QAction* GeneraDPS;
    QAction* actLettere;

    QSplitter* Splitter;
    QWidget* NavBar;
    HelpView* Help;
    QStackedWidget* NB;
    HelpView* IntroView;
    ::DBNav* DBNav;
    QPushButton* PrevBtn;
    QPushButton* NextBtn;
    QPushButton* EndBtn;
    QToolButton* LettereBtn;
    QMenu* SelectMaster;
    QStatusBar* SB;
    QLabel* SBPanels[4];
    QTimer* MainTimer;

    // The window's data sources over the data module's datasets that its pages show.
    widgets::DataSource* const dsAnagrafica;
    widgets::DataSource* const dsFigure;
    widgets::DataSource* const dsTitolari;
    widgets::DataSource* const dsIncarichi;
    widgets::DataSource* const dsStruttura;
    widgets::DataSource* const dsPersone;
    widgets::DataSource* const dsTrattamento;
    widgets::DataSource* const dsNatura;
    widgets::DataSource* const dsPC;
    widgets::DataSource* const dsConnessioni;
    widgets::DataSource* const dsMisure;

    // The bodies of the data pages, each mounted in its page's Body<n> under the introduction.
    CompanyPage* DatiPrincipali;
    StaffPage* PersonaleIncaricato;
    StructurePage* DefinizioneStruttura;
    AssignmentPage* AssegnazioneCompiti;
    ProcessingPage* ElencoTrattamenti;
    PCPage* InventarioPC;
    ConnectivityPage* Connettivita;
    MeasurePage* Misure[5];

    PageManager PM;

    std::function<void()> m_checkUpdate;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    std::function<KeyboardLocks()> m_locks = &KeyboardLocks::current;

    // Handlers. The enter and leave handlers take the page manager's forward flag and ignore it.
    void MainTimerTimer();
    void StartupMessage();
    void PageProxy1Enter(bool forward);
    void rereadShared(std::initializer_list<db::Dataset*> datasets);
    void PageProxy2Enter(bool forward);
    void PageProxy2Leave(bool forward);
    void PageProxy4Enter(bool forward);
    void PageProxy4Leave(bool forward);
    void PageProxy3Enter(bool forward);
    void PageProxy3Leave(bool forward);
    void PageProxy5Enter(bool forward);
    void PageProxy5Leave(bool forward);
    void PageProxy8Enter(bool forward);
    void PageProxy8Leave(bool forward);
    void PageProxy6Enter(bool forward);
    void PageProxy6Leave(bool forward);
    void PageProxy7Enter(bool forward);
    void PageProxy7Leave(bool forward);
    void PageProxy9Enter(bool forward);
    void PageProxy10Enter(bool forward);
    void PageProxy11Enter(bool forward);
    void PageProxy12Enter(bool forward);
    void PageProxy13Enter(bool forward);
    void PageProxy9Leave(bool forward);
    void PageProxy14Enter(bool forward);
    void PageProxy14Leave(bool forward);
    void Image1Click();
    // Run before a drop-down list appears: the list's dataset is read again so that it shows what is
    // stored now.
    void cxDBLookupComboBox1PropertiesInitPopup();
    void cxDBLookupComboBox7PropertiesInitPopup();
    void cxDBLookupComboBox2PropertiesInitPopup();
    void cxDBLookupComboBox3PropertiesInitPopup();
    void cxDBLookupComboBox4PropertiesInitPopup();
    void cxDBLookupComboBox6PropertiesInitPopup();
    void NextActExecute();
    void PrevActExecute();
    void GeneraActExecute();
    // Loads the template (the file when it exists, else the resource), composes it and shows it in the
    // document window, modally; the window is freed on every path.
    void GeneraDPSExecute();
    // "Modifica DPS": the template file in the editor, then the question whether to save it.
    void dxBarButton2Click();
    void actLettereExecute();
    // "Inserimento - Modifica Incarichi": the roles dialog, modal, owned by the window.
    void actIncarichiExecute();
    // "Registro dei trattamenti" and "Registro delle violazioni": modal, owned by the window, freed when
    // they close. The pages' pending edits are settled before the first opens, which edits their rows.
    void actRegistroExecute();
    void actViolazioniExecute();
    void PrintUsersExecute();
    // "Ripristina DPS originale": the shipped template written over the template file, after a question.
    void actRipristinaDPSExecute();
    // Mirror the buttons' enabled states into the actions, so that F3, F2 and F5 are dead exactly when
    // their buttons are.
    void NextActUpdate();
    void PrevActUpdate();
    void GeneraActUpdate();
    // Run after the action's check mark has been inverted by its trigger.
    void Action1Execute();
    void ChangeDBExecute();
    void BrowseURL1Execute();
    // The about dialog, owned by the window, modally; a new one each time.
    void InfoExecute();

    void FormCreate();
    // Posts the dataset's pending edit; one the rules refuse is put to the user as settlePendingEdits()
    // puts it. False when the user stays to correct it.
    bool postOrDrop(db::Dataset& dataset, const QString& action);
    QWidget* createNavBar();
    QWidget* createClient();
    void createActions();
    void createMenus();
    void createStatusBar();
    void createPages();
    PageForm* createForm(int index);
    void showPage(int index);
    void chainTabs(const PageForm* form);
    void bindNav(widgets::DataSource* dataSource);
    void unbindNav();
    void enterMeasurePage(const QString& tipo);
    void updateKeyboardPanel();

    TDMMain& m_dm;
    PageForm* m_forms[PageCount] = {};
    QString m_currentTipo;
    int m_navBarWidth = 177;
    bool m_overwrite = false;
    bool m_sessionEnded = false;
    std::function<QString()> m_previousCurrentTipo;

    // Declared last: its destroy-time save reads the window's state.
    core::FormStorage FS;
};
