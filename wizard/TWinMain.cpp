/*
 * Runs the main wizard window: a help pane beside a stack of pages, driven by the page manager PM,
 * which calls each page's enter and leave handler as the user moves with the buttons or F2 and F3.
 * Enter handlers show the page's help, open or reread the datasets the page shows and bind the
 * shared navigator. Leave handlers post the page's edit, close those datasets and unbind the
 * navigator. Closing, switching databases and opening the processing register first settle every
 * dataset's pending edit and commit; ending the session posts without asking. The Tools commands
 * build the document, open the registers and dialogs, and edit or restore the template.
 */
#include "TWinMain.h"

#include "AssignmentPage.h"
#include "CompanyPage.h"
#include "ConnectivityPage.h"
#include "HelpIcon.h"
#include "HelpView.h"
#include "MeasurePage.h"
#include "PCPage.h"
#include "PendingEdit.h"
#include "ProcessingPage.h"
#include "StaffPage.h"
#include "StructurePage.h"
#include "TDlgInfo.h"
#include "TIncarichiDlg.h"
#include "TRegistroTrattamenti.h"
#include "TRegistroViolazioni.h"

#include "compose/DpsComposer.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/FileError.h"
#include "core/MessageBox.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "data/TDMMain.h"
#include "documents/StaffReportWindows.h"
#include "documents/TWord.h"
#include "documents/TemplateEditor.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBNav.h"
#include "widgets/DataSource.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kTitle = QString::fromUtf8(core::version::applicationTitle);
// The window's designed size, with which it opens the first time; the pages' designed sizes fit it.
const QSize kDesignedSize(830, 661);
// The marker goes into the window title and into status panel 2 while the sample database is open.
const QString kSamplePanel = QStringLiteral("(Dati di esempio)");
const QString kSampleTitle = kTitle + QLatin1Char(' ') + kSamplePanel;
const QString kOpenFailed = QStringLiteral("Impossibile aprire il database, l'applicazione sarà terminata.\n"
                                           "Una nuova installazione potrebbere risolvere il problema.");

// caption is the page's title in the page manager; header is the coloured bar over the page.
// initial and intro form the introduction: the initial letter is set larger and bold and the rest
// follows it, which is why each intro starts one letter in.
struct PageDef
{
    const char* caption;
    const char* header;
    const char* initial;
    const char* intro;
};

// Index 0 has no header: it is the welcome viewer.
const PageDef kPages[TWinMain::PageCount] = {
    {"Default", nullptr, nullptr, nullptr},
    {"Dati Principali", " Progetto - Dati princiapali", "I",
     "n questa sezione occorre inserire i dati di riferimento alla denominazione della ditta"},
    {"Personal Incaricato", " Personale incaricato", "I",
     "n questa sezione occorre inserire tutte le anagrafiche del personale incaricato al trattamento dei "
     "dati"},
    {"Definizione della struttura", " Definizione della struttura e dei compiti", "I",
     "n questa sezione si definisce la struttura organizzativa del trattamento dei dati e i compiti "
     "assegnati "
     "al personale"},
    {"Assegnazione compiti", " Assegnazione dei compititi e delle responsabilità", "I",
     "n questa sezione si definiscono i compiti e le responsabilità di ciascun operatore per la struttura "
     "organizzativa indicata"},
    {"Elenco dei trattamenti dei dati", " Elenco dei trattamenti dei dati", "I",
     "n questa sezione si definisce l'elenco dei trattamenti per ogni struttura organizzativa e per le "
     "eventuali strutture collegate"},
    {"Inventario PC", " Inventario Personal Computer", "I",
     "n questa sezione si definisce l'elenco inventariale dei personal computer presenti in azienda"},
    {"Connettivita", " Connettività Internet", "I",
     "n questa sezione si definisce la connettività verso la rete internet"},
    {"Misure Elettroniche", " Misure di carattere elettronico/informatiche", "L",
     "e misure di carattere elettronico/informatico adottate sono:"},
    {"Misure Password", " Regole per la gestione delle password", "P",
     "er la definizione/gestione della password devono essere rispettate le seguenti regole:"},
    {"Misure Informatiche", " Regole per la gestione di strumenti elettronico / informatico", "P",
     "er gli elaboratori che ospitano archivi (o hanno accesso tramite la rete) con dati personali sono "
     "adottate le seguenti misure:"},
    {"Contromisure Fisiche", " Contromisure di carattere fisico", "I",
     "ndicare e controllare tutte le voci qui sotto riportate, completarle in ongi sua parte, aggiungere o "
     "eliminare le voci di non interesse:"},
    {"Contromisure Procedurali", " Contromisure di carattere procedurale", "I",
     "ndicare e controllare tutte le voci qui sotto riportate, completarle in ogni sua parte, aggiungere o "
     "eliminare le voci di non interesse:"},
    {"Finale", " Preparzione del D.P.S.", "T",
     "utte le informazioni necessarie per il D.P.S. sono state raccolte.<br><br>Facendo clic su "
     "\"Genera\" il documento viene preparato e mostrato in una finestra, dove se ne possono ancora "
     "modificare il testo, l'impaginazione e i caratteri e da cui lo si può salvare in un file.<br><br>"
     "Non occorre salvare nient'altro: i dati inseriti nelle pagine precedenti sono già stati salvati "
     "automaticamente."},
};

// The measure pages, in page order: the kind each one lists, the list's colour and the note under it.
struct MeasureDef
{
    // The TIPO parameter value the Misure dataset is opened with for this page; enterMeasurePage
    // also compares it to pick the active page.
    const char* tipo;
    QColor color;
    const char* note;
    // Size given to the note; the pages with an empty note pass an invalid QSize.
    QSize noteSize;
};

// Indexed by page index minus PageMisureElettroniche, so the five entries must stay in the order
// of the five measure pages, as must the Misure array.
const MeasureDef kMeasures[5] = {
    {"ELETTRONICA", QColor(0xFF, 0x80, 0x00),
     "Le misure di carattere elettronico/informatico sono quelle in grado di segnalare gli accessi agli "
     "elaboratori, agli applicativi, ai dati e alla rete, di gestire le copie di salvataggio dei dati e "
     "degli "
     "applicativi, di assicurare l'integrità dei dati, di proteggere gli elaboratori da programmi "
     "volutamente "
     "o involontariamente ritenuti dannosi.",
     QSize(553, 42)},
    {"PASSWORD", QColor(0x7A, 0x96, 0xDF),
     "La password è un elemento fondamentale per la sicurezza delle informazioni. La robustezza delle "
     "password è il meccanismo più importante per proteggere i dati; un corretto utilizzo della password è a "
     "garanzia dell'utente.",
     QSize(557, 30)},
    {"STRUMENTI", QColor(0x1C, 0x8E, 0x0F), "", QSize()},
    {"CONTROMISUREFISICO", QColor(0xEF, 0xEE, 0xB8), "", QSize()},
    {"CONTROMISUREPROCEDURE", QColor(0xB7, 0xF0, 0xF0), "", QSize()},
};

// Each action is also added to the window, so its shortcut works from any page and not only when
// its menu is open.
QAction* action(QWidget* owner, const char* name, const QString& text, const QString& category,
                bool available = true)
{
    auto* a = new QAction(text, owner);
    a->setObjectName(QLatin1String(name));
    a->setProperty("category", category);
    // Commands whose windows are not part of this program yet stay visible and disabled.
    a->setEnabled(available);
    owner->addAction(a);
    return a;
}

// Without autoFillBackground, a plain QWidget or QLabel would not paint the Window colour set in
// its palette.
void paintOwnBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TWinMain::TWinMain(TDMMain& dm, QWidget* parent)
    : QMainWindow(parent), dsAnagrafica(new widgets::DataSource(&dm.Anagrafica, this)),
      dsFigure(new widgets::DataSource(&dm.Figure, this)),
      dsTitolari(new widgets::DataSource(&dm.titolari, this)),
      dsIncarichi(new widgets::DataSource(&dm.Incarichi, this)),
      dsStruttura(new widgets::DataSource(&dm.Struttura, this)),
      dsPersone(new widgets::DataSource(&dm.Persone, this)),
      dsTrattamento(new widgets::DataSource(&dm.Trattamento, this)),
      dsNatura(new widgets::DataSource(&dm.Natura, this)), dsPC(new widgets::DataSource(&dm.PC, this)),
      dsConnessioni(new widgets::DataSource(&dm.Connessioni, this)),
      dsMisure(new widgets::DataSource(&dm.Misure, this)), m_dm(dm),
      FS(this, QStringLiteral("WinMain"), true, {QStringLiteral("NavBar.Width")})
{
    setObjectName(QStringLiteral("WinMain"));
    const QList<QPair<widgets::DataSource*, const char*>> sources = {
        {dsAnagrafica, "dsAnagrafica"},   {dsFigure, "dsFigure"},       {dsTitolari, "dsTitolari"},
        {dsIncarichi, "dsIncarichi"},     {dsStruttura, "dsStruttura"}, {dsPersone, "dsPersone"},
        {dsTrattamento, "dsTrattamento"}, {dsNatura, "dsNatura"},       {dsPC, "dsPC"},
        {dsConnessioni, "dsConnessioni"}, {dsMisure, "dsMisure"}};
    for (const auto& [source, name] : sources)
        source->setObjectName(QLatin1String(name));
    setWindowTitle(kTitle);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Opens at the designed size, centred in the primary screen's available area, when a primary
    // screen exists.
    resize(kDesignedSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // Actions come first: the menus add them, and createClient copies their texts and enabled
    // states onto EndBtn and LettereBtn.
    createActions();
    createMenus();
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter1"));
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(createNavBar());
    Splitter->addWidget(createClient());
    // A larger window widens the help pane too, a quarter of what it gives the page.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 4);
    // Only a drag by the user records the width, so the stretch of a window resize does not change
    // the stored value.
    connect(Splitter, &QSplitter::splitterMoved, this,
            [this] { m_navBarWidth = Splitter->sizes().value(0); });
    setCentralWidget(Splitter);
    createStatusBar();
    // createPages needs NB from createClient, and later the buttons that showPage enables.
    createPages();

    // The data module asks this window for the current measure kind through CurrentTipo. The
    // previous callback is kept and put back by the destructor, since the new one captures this
    // window.
    m_previousCurrentTipo = m_dm.CurrentTipo;
    m_dm.CurrentTipo = [this] { return GetCurrentTipo(); };

    // The stored text is accepted only as a non-negative integer. For example, "220" sets the help
    // pane to 220 pixels, and the page gets the splitter's width less 220 and the handle, at least
    // 1. Before the splitter is visible only m_navBarWidth is set, and showEvent applies it.
    FS.setAccessor(
        QStringLiteral("NavBar.Width"), [this] { return QString::number(m_navBarWidth); },
        [this](const QString& text) {
            bool ok = false;
            const int width = text.toInt(&ok);
            if (!ok || width < 0)
                return false;
            m_navBarWidth = width;
            if (Splitter->isVisible())
                Splitter->setSizes({width, qMax(1, Splitter->width() - width - Splitter->handleWidth())});
            return true;
        });

    // Installed on the application, so eventFilter sees the key presses of every window for the
    // Insert toggle.
    qApp->installEventFilter(this);
    // FormCreate runs last, once every widget, the pages and the storage accessor exist.
    FormCreate();
}

TWinMain::~TWinMain()
{
    // Removed first, so that no key press reaches a window being destroyed.
    qApp->removeEventFilter(this);
    // The navigator lets go of the datasets before the window does.
    DBNav->setDataSource(nullptr);
    m_dm.CurrentTipo = m_previousCurrentTipo;
    // The storage's destroy-time save runs while the window's members still exist.
    FS.formDestroying();
}

bool TWinMain::goToPage(int index)
{
    // The second argument is true when the target is the current page or one after it, which marks
    // a forward move for the page handlers.
    return PM.goTo(index, index >= PM.current());
}

void TWinMain::endSession()
{
    // Set first: it makes closeEvent skip its questions and PageProxy9Leave post without asking.
    m_sessionEnded = true;
    // Prints the data layer's message for a core::Error, otherwise what() in the local 8-bit
    // encoding, and lets the next step run anyway.
    const auto report = [](const std::exception& e) {
        const auto* ours = dynamic_cast<const core::Error*>(&e);
        QTextStream(stderr) << kTitle << ": "
                            << QStringLiteral("la modifica in corso non è stata salvata: %1")
                                   .arg(ours ? ours->message() : QString::fromLocal8Bit(e.what()))
                            << Qt::endl;
    };
    // The current page is left as a backward move; the welcome page has no leave handler and is
    // skipped.
    if (const PageManager::Handler& leave = PM.proxy(PM.current()).leave) {
        try {
            leave(false);
        } catch (const std::exception& e) {
            report(e);
        }
    }
    // A window open over the page (a register) holds edits of its own: posted likewise, where the rules
    // accept them, and committed, since the rows without a commit rule (the company's) would be rolled back.
    for (db::Dataset* dataset : m_dm.datasets()) {
        // Each dataset still in edit is posted on its own, so one refused post does not stop the
        // others.
        if (!dataset->isEditing())
            continue;
        try {
            dataset->post();
        } catch (const std::exception& e) {
            report(e);
        }
    }
    try {
        // A single commit after all the posts, which also covers the company row.
        if (m_dm.DefTR.isActive())
            m_dm.DefTR.commitRetaining();
    } catch (const std::exception& e) {
        report(e);
    }
}

bool TWinMain::postOrDrop(db::Dataset& dataset, const QString& action)
{
    // Returns false when the edit is neither posted nor dropped; callers then stop what they were
    // about to do.
    return PendingEdit::postOrDrop(dataset, action);
}

bool TWinMain::settlePendingEdits(const QString& action)
{
    // Stops at the first dataset whose edit stays pending. The rest are left untouched and nothing
    // is committed; only when every dataset is settled does the commit run.
    for (db::Dataset* dataset : m_dm.datasets())
        if (!postOrDrop(*dataset, action))
            return false;
    if (m_dm.DefTR.isActive())
        m_dm.DefTR.commitRetaining();
    return true;
}

void TWinMain::closeEvent(QCloseEvent* event)
{
    // Ending the session (a signal, the desktop logging out) has left the page already; nobody answers.
    bool settled = m_sessionEnded;
    if (!settled)
        core::runCommand([&] { settled = settlePendingEdits(QStringLiteral("chiudere il programma")); });
    if (!settled) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TWinMain::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    // Redraws the clock panel at once instead of waiting up to half a second for the timer.
    MainTimerTimer();
}

void TWinMain::setKeyboardLocks(std::function<KeyboardLocks()> locks)
{
    m_locks = std::move(locks);
    // Redraws the lock panel at once with the new source.
    updateKeyboardPanel();
}

void TWinMain::FormCreate()
{
    FS.setActive(false);
    FS.setSettingsPath(QString());
    FS.setActive(true);

    // Starts the page manager once all pages and their handlers are registered.
    PM.start();

    // The help documents' images are addressed relative to the program folder.
    if (!QDir::setCurrent(core::ProgramFolder::path()))
        core::MessageBox::showError(QStringLiteral("Impossibile usare la cartella del programma %1 come "
                                                   "cartella corrente")
                                        .arg(QDir::toNativeSeparators(core::ProgramFolder::path())));

    // The start-up help loads once the event loop runs.
    QMetaObject::invokeMethod(this, &TWinMain::StartupMessage, Qt::QueuedConnection);
}

void TWinMain::createActions()
{
    const QString file = QStringLiteral("File");
    const QString tools = QStringLiteral("Strumenti");
    // F2 and F3 click the same buttons as the mouse through PrevActExecute and NextActExecute; the
    // actions are disabled with their buttons.
    PrevAct = action(this, "PrevAct", QStringLiteral("< I&ndietro"), file);
    PrevAct->setShortcut(Qt::Key_F2);
    NextAct = action(this, "NextAct", QStringLiteral("&Avanti >"), file);
    NextAct->setShortcut(Qt::Key_F3);
    GeneraAct = action(this, "GeneraAct", QStringLiteral("Genera"), file);
    GeneraAct->setShortcut(Qt::Key_F5);
    FileExit1 = action(this, "FileExit1", QStringLiteral("&Esci"), file);
    BrowseURL1 = action(this, "BrowseURL1", QStringLiteral("&Norvallo"), QStringLiteral("Internet"));
    // Unchecked at every start, whatever the settings say: checking it is what asks for the dialog again.
    Action1 =
        action(this, "Action1",
               QStringLiteral("Visualizza la finstra \"Informazioni Iniziali\" al prossimo riavvio"), tools);
    Action1->setCheckable(true);
    // The check mark stands for the database in use: checked is the sample data. ChangeDBExecute
    // puts it back when a switch does not happen.
    ChangeDB = action(this, "ChangeDB", QStringLiteral("Dati di esempio"), tools);
    ChangeDB->setCheckable(true);
    GeneraDPS = action(this, "GeneraDPS", QStringLiteral("&Genera"), tools);
    // The action itself stays visible: a hidden QAction is disabled as well, and F5 must work from every
    // page. Only its button, EndBtn, is shown on the final page alone.

    actLettere = action(this, "actLettere", QStringLiteral("Stampa lettere di incarico"), tools);
    actIncarichi = action(this, "actIncarichi", QStringLiteral("Inserimento - Modifica Incarichi"), tools);
    actRegistro = action(this, "actRegistro", QStringLiteral("Registro dei &trattamenti"), tools);
    actViolazioni = action(this, "actViolazioni", QStringLiteral("Registro delle &violazioni"), tools);
    PrintUsers = action(this, "PrintUsers", QStringLiteral("Stampa lista utenti e password"), tools);
    dxBarButton2 = action(this, "dxBarButton2", QStringLiteral("Modifica DPS"), tools);
    actRipristinaDPS = action(this, "actRipristinaDPS", QStringLiteral("Ripristina DPS originale"), tools);
    CheckUpdate = action(this, "CheckUpdate", QStringLiteral("Controlla aggiornamenti..."), tools);
    Info =
        action(this, "Info", QStringLiteral("Informazioni sul prodotto..."), QStringLiteral("Informazioni"));

    // Each handler runs through core::guarded, so an error it throws ends up in the error box
    // rather than escaping the slot.
    const auto command = [this](QAction* a, void (TWinMain::*handler)()) {
        connect(a, &QAction::triggered, this, core::guarded(this, handler));
    };
    command(PrevAct, &TWinMain::PrevActExecute);
    command(NextAct, &TWinMain::NextActExecute);
    command(GeneraAct, &TWinMain::GeneraActExecute);
    command(Action1, &TWinMain::Action1Execute);
    command(ChangeDB, &TWinMain::ChangeDBExecute);
    command(BrowseURL1, &TWinMain::BrowseURL1Execute);
    command(GeneraDPS, &TWinMain::GeneraDPSExecute);
    command(dxBarButton2, &TWinMain::dxBarButton2Click);
    command(actLettere, &TWinMain::actLettereExecute);
    command(actIncarichi, &TWinMain::actIncarichiExecute);
    command(actRegistro, &TWinMain::actRegistroExecute);
    command(actViolazioni, &TWinMain::actViolazioniExecute);
    command(PrintUsers, &TWinMain::PrintUsersExecute);
    command(actRipristinaDPS, &TWinMain::actRipristinaDPSExecute);
    command(Info, &TWinMain::InfoExecute);
    // The update check is a callback set from outside; while it is empty the command does nothing.
    connect(CheckUpdate, &QAction::triggered, this, core::guarded([this] {
                if (m_checkUpdate)
                    m_checkUpdate();
            }));
    // Exit goes through close(), so it passes closeEvent and its settling just as the title bar
    // does.
    connect(FileExit1, &QAction::triggered, this, &QWidget::close);
    // GeneraAct follows GeneraDPS's enabled state, now and at every later change.
    connect(GeneraDPS, &QAction::changed, this, [this] { GeneraActUpdate(); });
    GeneraActUpdate();
}

void TWinMain::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    QMenu* azioni = bar->addMenu(QStringLiteral("&Azioni"));
    azioni->addAction(PrevAct);
    azioni->addAction(NextAct);
    azioni->addSeparator();
    azioni->addAction(GeneraAct);
    azioni->addSeparator();
    azioni->addAction(FileExit1);

    QMenu* strumenti = bar->addMenu(QStringLiteral("&Strumenti"));
    strumenti->addAction(actIncarichi);
    strumenti->addSeparator();
    strumenti->addAction(actRegistro);
    strumenti->addAction(actViolazioni);
    strumenti->addSeparator();
    strumenti->addAction(PrintUsers);
    strumenti->addSeparator();
    strumenti->addAction(dxBarButton2);
    strumenti->addAction(actRipristinaDPS);
    strumenti->addSeparator();
    strumenti->addAction(BrowseURL1);
    strumenti->addAction(CheckUpdate);
    strumenti->addSeparator();
    strumenti->addAction(Action1);
    strumenti->addSeparator();
    strumenti->addAction(ChangeDB);

    QMenu* help = bar->addMenu(QStringLiteral("?"));
    help->addAction(Info);
}

QWidget* TWinMain::createNavBar()
{
    NavBar = new QWidget(this);
    NavBar->setObjectName(QStringLiteral("NavBar"));
    // The minimum width, with non-collapsible splitter children, keeps the help pane from being
    // dragged away entirely.
    NavBar->setMinimumWidth(40);
    auto* layout = new QVBoxLayout(NavBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* aiuto = new QFrame(NavBar);
    aiuto->setObjectName(QStringLiteral("Aiuto"));
    auto* panel = new QVBoxLayout(aiuto);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    auto* caption = new QLabel(QStringLiteral("Norvallo"), aiuto);
    caption->setObjectName(QStringLiteral("AiutoCaption"));
    caption->setContentsMargins(6, 3, 6, 3);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    QPalette captionColours = caption->palette();
    captionColours.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(captionColours);
    paintOwnBackground(caption, QColor(0x3a, 0x5f, 0xb0));
    Help = new HelpView(aiuto);
    Help->setObjectName(QStringLiteral("Help"));
    panel->addWidget(caption);
    panel->addWidget(Help, 1);
    layout->addWidget(aiuto);
    connect(Help, &HelpView::linkClicked, this, core::guarded([](const QUrl& url) {
                // The documents' one link is the maker's site, which the settings may place elsewhere.
                const QUrl target =
                    url.matches(QUrl(defaultHomePage()), QUrl::StripTrailingSlash) ? QUrl(homePage()) : url;
                // A failure to open the address is thrown into guarded, which reports it.
                if (!QDesktopServices::openUrl(target))
                    throw core::Error(
                        QStringLiteral("Impossibile aprire l'indirizzo %1").arg(target.toString()));
            }));
    return NavBar;
}

QWidget* TWinMain::createClient()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientPanel"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    NB = new QStackedWidget(client);
    NB->setObjectName(QStringLiteral("NB"));
    layout->addWidget(NB, 1);

    auto* buttons = new QWidget(client);
    buttons->setObjectName(QStringLiteral("ButtonPanel"));
    // A fixed 41-pixel bar: a 2-pixel bevel, then a row with the navigator on the left and the
    // fixed button strip on the right.
    buttons->setFixedHeight(41);
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bevel = new QFrame(buttons);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(2);
    column->addWidget(bevel);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    DBNav = new ::DBNav(buttons);
    // Hidden until a page with a list binds it through bindNav.
    DBNav->setVisible(false);
    row->addWidget(DBNav, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto* strip = new QWidget(buttons);
    strip->setObjectName(QStringLiteral("ButtonStrip"));
    // The strip has a fixed width, so its buttons are placed by coordinates. EndBtn takes
    // NextBtn's place, and it is shown only on the final page.
    strip->setFixedWidth(256);
    row->addWidget(strip);
    PrevBtn = new QPushButton(QStringLiteral("< I&ndietro"), strip);
    PrevBtn->setObjectName(QStringLiteral("PrevBtn"));
    PrevBtn->setGeometry(92, 7, 75, 25);
    NextBtn = new QPushButton(QStringLiteral("&Avanti >"), strip);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setGeometry(172, 7, 75, 25);
    EndBtn = new QPushButton(GeneraDPS->text(), strip);
    EndBtn->setObjectName(QStringLiteral("EndBtn"));
    EndBtn->setGeometry(NextBtn->geometry());
    LettereBtn = new QToolButton(strip);
    LettereBtn->setObjectName(QStringLiteral("LettereBtn"));
    LettereBtn->setText(actLettere->text());
    LettereBtn->setGeometry(8, 7, 160, 25);
    // A click on the button prints with the choice kept in m_dm.UseResponsabile; its menu changes
    // that choice and prints at once.
    LettereBtn->setPopupMode(QToolButton::MenuButtonPopup);
    SelectMaster = new QMenu(LettereBtn);
    SelectMaster->setObjectName(QStringLiteral("SelectMaster"));
    // each choice is kept for the next print through actLettere
    const auto master = [this](const QString& text, bool responsabile) {
        QAction* choice = SelectMaster->addAction(text);
        connect(choice, &QAction::triggered, this, core::guarded([this, responsabile] {
                    m_dm.UseResponsabile = responsabile;
                    actLettereExecute();
                }));
    };
    master(QStringLiteral("Utilizza la figura del TITOLARE"), false);
    master(QStringLiteral("Utilizza la figura del RESPONSABILE"), true);
    LettereBtn->setMenu(SelectMaster);
    LettereBtn->setVisible(false);

    for (QPushButton* b : {PrevBtn, NextBtn, EndBtn})
        b->setAutoDefault(false);
    // Page moves start only from the buttons; the actions click them.
    connect(PrevBtn, &QPushButton::clicked, this, [this] { PM.prior(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { PM.next(); });
    // The buttons trigger their actions, and mirror copies the actions' enabled state back onto
    // the buttons, so the two never disagree.
    connect(EndBtn, &QPushButton::clicked, GeneraDPS, &QAction::trigger);
    connect(LettereBtn, &QToolButton::clicked, actLettere, &QAction::trigger);
    const auto mirror = [this] {
        EndBtn->setEnabled(GeneraDPS->isEnabled());
        LettereBtn->setEnabled(actLettere->isEnabled());
    };
    connect(GeneraDPS, &QAction::changed, this, mirror);
    connect(actLettere, &QAction::changed, this, mirror);
    mirror();
    EndBtn->setVisible(false);
    layout->addWidget(buttons);
    return client;
}

void TWinMain::createStatusBar()
{
    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setFixedHeight(20);
    // Panel 0 is the clock, at least 160 wide. Panel 1 holds the keyboard locks at its natural
    // width. Panel 2 is the sample-data marker, fixed at 250. Panel 3 takes the rest with stretch
    // 1.
    const int widths[4] = {160, 0, 250, 0};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(SB);
        panel->setObjectName(QStringLiteral("SBPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        // The clock panel grows when the locale's names do not fit: a cut-off clock would hide the time.
        if (i == 0)
            panel->setMinimumWidth(widths[i]);
        else if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        SB->addWidget(panel, i == 3 ? 1 : 0);
        SBPanels[i] = panel;
    }
    // Rich text, for the black and grey lock names written by updateKeyboardPanel.
    SBPanels[1]->setTextFormat(Qt::RichText);
    setStatusBar(SB);

    MainTimer = new QTimer(this);
    MainTimer->setObjectName(QStringLiteral("MainTimer"));
    // Every 500 ms the clock and the lock panel are rewritten; the lock state is read from
    // m_locks.
    MainTimer->setInterval(500);
    connect(MainTimer, &QTimer::timeout, this, core::guarded(this, &TWinMain::MainTimerTimer));
    MainTimer->start();
    // First fill, so the panels are not empty before the first tick.
    MainTimerTimer();
}

void TWinMain::createPages()
{
    using Handler = PageManager::Handler;
    const auto bind = [this](void (TWinMain::*handler)(bool)) -> Handler {
        return [this, handler](bool forward) { (this->*handler)(forward); };
    };
    struct Handlers
    {
        Handler enter, leave;
    };
    // Handlers in page-index order; the number in a method name is not the index. For example,
    // index 2 uses PageProxy4 and index 5 PageProxy8, the five measure pages share
    // PageProxy9Leave, and index 0 has no leave handler.
    const Handlers handlers[PageCount] = {
        {bind(&TWinMain::PageProxy1Enter), {}},
        {bind(&TWinMain::PageProxy2Enter), bind(&TWinMain::PageProxy2Leave)},
        {bind(&TWinMain::PageProxy4Enter), bind(&TWinMain::PageProxy4Leave)},
        {bind(&TWinMain::PageProxy3Enter), bind(&TWinMain::PageProxy3Leave)},
        {bind(&TWinMain::PageProxy5Enter), bind(&TWinMain::PageProxy5Leave)},
        {bind(&TWinMain::PageProxy8Enter), bind(&TWinMain::PageProxy8Leave)},
        {bind(&TWinMain::PageProxy6Enter), bind(&TWinMain::PageProxy6Leave)},
        {bind(&TWinMain::PageProxy7Enter), bind(&TWinMain::PageProxy7Leave)},
        {bind(&TWinMain::PageProxy9Enter), bind(&TWinMain::PageProxy9Leave)},
        {bind(&TWinMain::PageProxy10Enter), bind(&TWinMain::PageProxy9Leave)},
        {bind(&TWinMain::PageProxy11Enter), bind(&TWinMain::PageProxy9Leave)},
        {bind(&TWinMain::PageProxy12Enter), bind(&TWinMain::PageProxy9Leave)},
        {bind(&TWinMain::PageProxy13Enter), bind(&TWinMain::PageProxy9Leave)},
        {bind(&TWinMain::PageProxy14Enter), bind(&TWinMain::PageProxy14Leave)},
    };

    for (int i = 0; i < PageCount; ++i) {
        const PageDef& def = kPages[i];
        auto* page = new QWidget(NB);
        page->setObjectName(QStringLiteral("Page%1").arg(i));
        page->setWindowTitle(QString::fromUtf8(def.caption));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (i == PageDefault) {
            IntroView = new HelpView(page);
            IntroView->setObjectName(QStringLiteral("IntroView"));
            // The welcome page is laid out to the view's width; its page-high sheet brings a vertical scroll
            // bar, and with it Qt offers a horizontal one for the bar's own width.
            IntroView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            layout->addWidget(IntroView);
        } else {
            auto* header = new QLabel(QString::fromUtf8(def.header), page);
            header->setObjectName(QStringLiteral("Header%1").arg(i));
            header->setFixedHeight(26);
            header->setFrameShape(QFrame::Box);
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(19);
            header->setFont(font);
            QPalette colours = header->palette();
            colours.setColor(QPalette::WindowText, Qt::white);
            header->setPalette(colours);
            // The final page's header is blue; the others are red.
            paintOwnBackground(header, i == PageFinale ? QColor(134, 168, 249) : QColor(Qt::red));
            layout->addWidget(header);

            auto* scroll = new QScrollArea(page);
            scroll->setObjectName(QStringLiteral("ScrollBox%1").arg(i));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            auto* body = new QWidget;
            body->setObjectName(QStringLiteral("Body%1").arg(i));
            paintOwnBackground(body, Qt::white);
            auto* bodyLayout = new QVBoxLayout(body);
            bodyLayout->setContentsMargins(12, 10, 12, 10);
            auto* intro = new QLabel(body);
            intro->setObjectName(QStringLiteral("Intro%1").arg(i));
            intro->setTextFormat(Qt::RichText);
            intro->setWordWrap(true);
            intro->setText(
                QStringLiteral("<span style=\"font-family:Tahoma; font-size:12pt; font-weight:bold\">"
                               "%1</span><span style=\"font-family:Tahoma; font-size:11pt\">%2</span>")
                    .arg(QString::fromUtf8(def.initial), QString::fromUtf8(def.intro)));
            bodyLayout->addWidget(intro);
            PageForm* form = createForm(i);
            if (form) {
                // The page index is appended to the form's object name, so the five MeasurePage
                // forms get distinct names.
                form->setObjectName(form->objectName() + QString::number(i));
                // grows() is read before setGrowth clears the growth; resizeEvent sets the real
                // growth from the window size later.
                bodyLayout->addWidget(form, form->grows() ? 1 : 0);
                form->setGrowth(QSize());
                m_forms[i] = form;
                // A changed tab chain is applied only while its page is shown; other pages are
                // chained by showPage when they appear.
                connect(form, &PageForm::tabChainChanged, this, [this, form] {
                    if (NB->currentIndex() >= 0 && m_forms[NB->currentIndex()] == form)
                        chainTabs(form);
                });
            }
            // What the form does not take stays below it.
            bodyLayout->addStretch(form && form->grows() ? 0 : 1);
            scroll->setWidget(body);
            layout->addWidget(scroll, 1);
        }
        NB->addWidget(page);
        // Pages are added to PM in the same order as NB, so a PM index is also the stack index
        // used by showPage.
        PM.add({page->windowTitle(), handlers[i].enter, handlers[i].leave});
    }
    PM.showPage = [this](int index) { showPage(index); };
}

PageForm* TWinMain::createForm(int index)
{
    switch (index) {
    case PageDatiPrincipali:
        DatiPrincipali = new CompanyPage(dsAnagrafica, dsTitolari);
        // Each lookup box rereads its list when it opens, through the matching InitPopup method.
        DatiPrincipali->cxDBLookupComboBox1->setPopupHandler(
            [this] { cxDBLookupComboBox1PropertiesInitPopup(); });
        return DatiPrincipali;
    case PagePersonale:
        PersonaleIncaricato = new StaffPage(dsFigure, dsIncarichi);
        PersonaleIncaricato->cxDBLookupComboBox7->setPopupHandler(
            [this] { cxDBLookupComboBox7PropertiesInitPopup(); });
        connect(PersonaleIncaricato->Image1, &HelpIcon::clicked, this,
                core::guarded(this, &TWinMain::Image1Click));
        return PersonaleIncaricato;
    case PageStruttura:
        DefinizioneStruttura = new StructurePage(dsStruttura);
        return DefinizioneStruttura;
    case PageAssegnazione:
        AssegnazioneCompiti = new AssignmentPage(dsPersone, dsFigure, dsStruttura);
        AssegnazioneCompiti->cxDBLookupComboBox2->setPopupHandler(
            [this] { cxDBLookupComboBox2PropertiesInitPopup(); });
        AssegnazioneCompiti->cxDBLookupComboBox3->setPopupHandler(
            [this] { cxDBLookupComboBox3PropertiesInitPopup(); });
        return AssegnazioneCompiti;
    case PageTrattamenti:
        ElencoTrattamenti = new ProcessingPage(dsTrattamento, dsNatura, dsStruttura);
        ElencoTrattamenti->cxDBLookupComboBox4->setPopupHandler(
            [this] { cxDBLookupComboBox4PropertiesInitPopup(); });
        ElencoTrattamenti->cxDBLookupComboBox6->setPopupHandler(
            [this] { cxDBLookupComboBox6PropertiesInitPopup(); });
        return ElencoTrattamenti;
    case PagePC:
        InventarioPC = new PCPage(dsPC);
        return InventarioPC;
    case PageConnettivita:
        Connettivita = new ConnectivityPage(dsConnessioni);
        return Connettivita;
    case PageMisureElettroniche:
    case PageMisurePassword:
    case PageMisureInformatiche:
    case PageContromisureFisiche:
    case PageContromisureProcedurali: {
        // The index minus PageMisureElettroniche picks both the kMeasures entry and the Misure
        // slot. All five pages share dsMisure, and enterMeasurePage marks one of them active.
        const MeasureDef& def = kMeasures[index - PageMisureElettroniche];
        MeasurePage* page = new MeasurePage(dsMisure, def.color, QString::fromUtf8(def.note), def.noteSize);
        Misure[index - PageMisureElettroniche] = page;
        return page;
    }
    default:
        // The final page gets no form; the welcome page is built without calling this.
        return nullptr;
    }
}

void TWinMain::showPage(int index)
{
    NB->setCurrentIndex(index);
    // The page's first editor takes the focus, so that the page can be filled on the keyboard at once.
    if (const PageForm* form = m_forms[index]) {
        // The tab chain is rebuilt for each page shown, since the navigator and the buttons are
        // shared by all pages.
        chainTabs(form);
        if (QWidget* first = form->firstControl())
            first->setFocus(Qt::TabFocusReason);
    }
    // Prev is disabled on the first page and Next on the last; the actions then copy the buttons'
    // states.
    PrevBtn->setEnabled(index > 0);
    NextBtn->setEnabled(index < PageCount - 1);
    PrevActUpdate();
    NextActUpdate();
}

void TWinMain::chainTabs(const PageForm* form)
{
    // Tab walks the navigator, the page's editors in their order, then the buttons.
    QWidget* previous = DBNav;
    for (QWidget* control : form->tabChain()) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    // The chain closes with the two page buttons after the last editor.
    QWidget::setTabOrder(previous, PrevBtn);
    QWidget::setTabOrder(PrevBtn, NextBtn);
}

void TWinMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The pages keep their designed sizes in the designed window and grow by what it has beyond that.
    const QSize extra = size() - kDesignedSize;
    for (PageForm* form : m_forms)
        if (form)
            form->setGrowth(extra);
}

void TWinMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The width restored from the settings (or the designed one) once the splitter has its own width.
    Splitter->setSizes({m_navBarWidth, qMax(1, Splitter->width() - m_navBarWidth - Splitter->handleWidth())});
}

bool TWinMain::eventFilter(QObject* watched, QEvent* event)
{
    // Seen at the window, where every key press arrives once before it is passed on to the widgets.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Insert with no modifiers and no auto-repeat toggles the overwrite marker. The event is
        // not consumed, so the focused widget still gets the key.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
            m_overwrite = !m_overwrite;
            updateKeyboardPanel();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TWinMain::homePage()
{
    // Read from the settings on each use, with the default address when the key is absent.
    return core::SettingsFile().readString(QStringLiteral("Internet"), QStringLiteral("BrowseURL1_URL"),
                                           defaultHomePage());
}

const QString& TWinMain::defaultHomePage()
{
    static const QString kHome = QStringLiteral("https://www.norvallo.it/");
    return kHome;
}

void TWinMain::ShowHelp(const QString& name)
{
    Help->showResource(name);
}

void TWinMain::ShowIntro(const QString& name)
{
    IntroView->showResource(name);
}

void TWinMain::MainTimerTimer()
{
    // Long weekday and month names from the locale; the panel's minimum width lets it grow when
    // they are long.
    SBPanels[0]->setText(QLocale().toString(m_clock(), QStringLiteral("dddd dd MMMM yyyy, hh.mm")));
    updateKeyboardPanel();
}

void TWinMain::updateKeyboardPanel()
{
    const KeyboardLocks locks = m_locks();
    // Each lock name is black when on and grey when off; INS or OVR is always black.
    const auto item = [](const char* text, bool on) {
        return QStringLiteral("<span style=\"color:%1\">%2</span>")
            .arg(on ? QStringLiteral("#000000") : QStringLiteral("#a0a0a0"), QLatin1String(text));
    };
    const QString text = QStringList{item("CAPS", locks.caps), item("NUM", locks.num),
                                     item("SCRL", locks.scroll), item(m_overwrite ? "OVR" : "INS", true)}
                             .join(QStringLiteral("&nbsp;&nbsp;"));
    // Set only when it changes, so the half-second tick does not redraw an unchanged panel.
    if (SBPanels[1]->text() != text)
        SBPanels[1]->setText(text);
}

void TWinMain::StartupMessage()
{
    // Queued from FormCreate, so both viewers load once the event loop runs.
    ShowHelp(QStringLiteral("INFOSTART"));
    ShowIntro(QStringLiteral("INTRO"));
}

void TWinMain::bindNav(widgets::DataSource* dataSource)
{
    // The navigator is given the dataset behind the source and shown; unbindNav hides it again for
    // pages without a list.
    DBNav->setDataSource(dataSource->dataset());
    DBNav->setVisible(true);
}

void TWinMain::unbindNav()
{
    DBNav->setDataSource(nullptr);
    DBNav->setVisible(false);
}

void TWinMain::PageProxy1Enter(bool)
{
    ShowHelp(QStringLiteral("INFOSTART"));
}

// The datasets that stay open from page to page show what other users of a server database committed
// meanwhile when their page is entered; the others are read anew on every entry anyway. A local file is
// nobody else's.
void TWinMain::rereadShared(std::initializer_list<db::Dataset*> datasets)
{
    if (!m_dm.isOnServer())
        return;
    // A dataset in edit is skipped, so a refresh never discards a row being typed.
    for (db::Dataset* dataset : datasets)
        if (dataset->isActive() && !dataset->isEditing())
            dataset->refresh();
}

void TWinMain::PageProxy2Enter(bool)
{
    ShowHelp(QStringLiteral("PAGE1"));
    // Company and holders stay open from page to page, so they are reread here rather than
    // reopened.
    rereadShared({&m_dm.titolari, &m_dm.Anagrafica});
    // With no company row yet this starts a new one, which the data module's rule fills.
    m_dm.Anagrafica.edit();
}

void TWinMain::PageProxy2Leave(bool)
{
    // Nothing to post or commit when the company row was not changed to edit.
    if (!m_dm.Anagrafica.isEditing())
        return;
    m_dm.Anagrafica.post();
    // The company row has no commit rule of its own.
    if (m_dm.DefTR.isActive())
        m_dm.DefTR.commitRetaining();
}

void TWinMain::PageProxy4Enter(bool)
{
    ShowHelp(QStringLiteral("DEFHELP"));
    // Figure stays open across pages, so it is reread and not opened.
    rereadShared({&m_dm.Figure});
    bindNav(dsFigure);
}

void TWinMain::PageProxy4Leave(bool)
{
    if (m_dm.Figure.isEditing())
        m_dm.Figure.post();
    unbindNav();
}

void TWinMain::PageProxy3Enter(bool)
{
    ShowHelp(QStringLiteral("PAGE3"));
    // Opened on entry and closed on leave, so each visit reads the structures anew.
    m_dm.Struttura.open();
    bindNav(dsStruttura);
}

void TWinMain::PageProxy3Leave(bool)
{
    if (m_dm.Struttura.isEditing())
        m_dm.Struttura.post();
    m_dm.Struttura.close();
    unbindNav();
}

void TWinMain::PageProxy5Enter(bool)
{
    ShowHelp(QStringLiteral("PAGE4"));
    bindNav(dsPersone);
    // The assignment page also shows the structures, so both datasets open here and both close on
    // leave.
    m_dm.Struttura.open();
    m_dm.Persone.open();
}

void TWinMain::PageProxy5Leave(bool)
{
    if (m_dm.Persone.isEditing())
        m_dm.Persone.post();
    unbindNav();
    m_dm.Struttura.close();
    m_dm.Persone.close();
}

void TWinMain::PageProxy8Enter(bool)
{
    ShowHelp(QStringLiteral("PAGE5"));
    bindNav(dsTrattamento);
    // Natures and structures feed the lookup boxes of the processing page; all three close on
    // leave.
    m_dm.Natura.open();
    m_dm.Struttura.open();
    m_dm.Trattamento.open();
}

void TWinMain::PageProxy8Leave(bool)
{
    if (m_dm.Trattamento.isEditing())
        m_dm.Trattamento.post();
    unbindNav();
    m_dm.Natura.close();
    m_dm.Struttura.close();
    m_dm.Trattamento.close();
}

void TWinMain::PageProxy6Enter(bool)
{
    ShowHelp(QStringLiteral("PAGE6"));
    bindNav(dsPC);
    m_dm.PC.open();
}

void TWinMain::PageProxy6Leave(bool)
{
    if (m_dm.PC.isEditing())
        m_dm.PC.post();
    unbindNav();
    m_dm.PC.close();
}

void TWinMain::PageProxy7Enter(bool)
{
    ShowHelp(QStringLiteral("PAGE7"));
    bindNav(dsConnessioni);
    m_dm.Connessioni.open();
}

void TWinMain::PageProxy7Leave(bool)
{
    if (m_dm.Connessioni.isEditing())
        m_dm.Connessioni.post();
    unbindNav();
    m_dm.Connessioni.close();
}

void TWinMain::enterMeasurePage(const QString& tipo)
{
    ShowHelp(QStringLiteral("DEFHELP"));
    // Generation shares the dataset with its own kind: the new parameter needs a fresh open.
    m_dm.Misure.close();
    // TIPO selects which kind's cards the shared dataset reads. For example, entering the password
    // page sets "PASSWORD" and activates only Misure[1].
    m_dm.Misure.setParameter(QStringLiteral("TIPO"), tipo);
    for (int i = 0; i < 5; ++i)
        Misure[i]->setActive(QLatin1String(kMeasures[i].tipo) == tipo);
    bindNav(dsMisure);
    m_dm.Misure.open();
    // Remembered for GetCurrentTipo, which the data module calls through CurrentTipo.
    m_currentTipo = tipo;
}

void TWinMain::PageProxy9Enter(bool)
{
    enterMeasurePage(QStringLiteral("ELETTRONICA"));
}

void TWinMain::PageProxy10Enter(bool)
{
    enterMeasurePage(QStringLiteral("PASSWORD"));
}

void TWinMain::PageProxy11Enter(bool)
{
    enterMeasurePage(QStringLiteral("STRUMENTI"));
}

void TWinMain::PageProxy12Enter(bool)
{
    enterMeasurePage(QStringLiteral("CONTROMISUREFISICO"));
}

void TWinMain::PageProxy13Enter(bool)
{
    enterMeasurePage(QStringLiteral("CONTROMISUREPROCEDURE"));
}

void TWinMain::PageProxy9Leave(bool)
{
    // A card typed and not saved with the navigator is kept, as every other page keeps its row; one the
    // rules refuse (an empty text) is the user's to settle. Ending the session asks nobody: it posts what
    // the rules accept, and its caller reports the rest.
    if (m_sessionEnded) {
        if (m_dm.Misure.isEditing())
            m_dm.Misure.post();
    } else if (!postOrDrop(m_dm.Misure, QStringLiteral("lasciare la pagina"))) {
        // Thrown to stop leaving the page; the card stays in edit on the current page.
        throw core::Cancelled();
    }
    // Closed on every path that gets here, with all five pages marked inactive, so the next
    // measure page opens it with its own TIPO.
    m_dm.Misure.close();
    for (MeasurePage* page : Misure)
        page->setActive(false);
    unbindNav();
}

void TWinMain::PageProxy14Enter(bool)
{
    EndBtn->setVisible(true);
    // EndBtn lies over NextBtn's geometry, and raise puts it above the disabled Next button.
    EndBtn->raise();
    LettereBtn->setVisible(true);
    LettereBtn->raise();
}

void TWinMain::PageProxy14Leave(bool)
{
    // Both buttons are hidden when the final page is left, by either button.
    LettereBtn->setVisible(false);
    EndBtn->setVisible(false);
}

void TWinMain::Image1Click()
{
    ShowHelp(QStringLiteral("UID"));
}

void TWinMain::cxDBLookupComboBox1PropertiesInitPopup()
{
    // Persons added on page 2 since the list was read.
    m_dm.Figure.close();
    // Each close and open pair rereads the list, so a row committed since then appears in the
    // popup.
    m_dm.Figure.open();
    m_dm.titolari.close();
    m_dm.titolari.open();
}

void TWinMain::cxDBLookupComboBox7PropertiesInitPopup()
{
    m_dm.Incarichi.close();
    m_dm.Incarichi.open();
}

void TWinMain::cxDBLookupComboBox2PropertiesInitPopup()
{
    m_dm.Figure.close();
    m_dm.Figure.open();
}

void TWinMain::cxDBLookupComboBox3PropertiesInitPopup()
{
    m_dm.Struttura.close();
    m_dm.Struttura.open();
}

void TWinMain::cxDBLookupComboBox4PropertiesInitPopup()
{
    m_dm.Natura.close();
    m_dm.Natura.open();
}

void TWinMain::cxDBLookupComboBox6PropertiesInitPopup()
{
    // Also refreshes the list of the "Struttura di riferimento" box, which shares the data source.
    m_dm.Struttura.close();
    m_dm.Struttura.open();
}

void TWinMain::NextActExecute()
{
    // The menu and the F3 key go through the button, along the same path as a mouse click.
    NextBtn->click();
}

void TWinMain::PrevActExecute()
{
    PrevBtn->click();
}

void TWinMain::GeneraActExecute()
{
    GeneraDPS->trigger();
}

namespace {

// Composition reads the measures through the dataset that the measure pages show, with its own kinds, and
// closes it. A measure page on screen must find its cards again afterwards, on every path.
class MeasuresKept
{
public:
    // Records whether the dataset was open and what its TIPO was. The destructor restores the TIPO
    // and reopens the dataset only if it was open before and composition left it closed.
    explicit MeasuresKept(db::Dataset& misure)
        : m_misure(misure), m_active(misure.isActive()), m_tipo(misure.parameter(QStringLiteral("TIPO")))
    {
    }
    ~MeasuresKept()
    {
        m_misure.setParameter(QStringLiteral("TIPO"), m_tipo);
        if (!m_active || m_misure.isActive())
            return;
        try {
            m_misure.open();
        } catch (const std::exception&) {
            // The page is left with an empty list; entering it again reads the measures anew. A destructor
            // must not throw over the error that may be on its way to the error box.
        }
    }
    MeasuresKept(const MeasuresKept&) = delete;
    MeasuresKept& operator=(const MeasuresKept&) = delete;

private:
    db::Dataset& m_misure;
    const bool m_active;
    const QVariant m_tipo;
};

} // namespace

void TWinMain::GeneraDPSExecute()
{
    // Composition reopens the measures: a card being typed would be lost, and missing from the document.
    if (!postOrDrop(m_dm.Misure, QStringLiteral("generare il DPS")))
        return;
    // Declared before word, so it is destroyed after it: the composer window goes first, then the
    // measures are reopened for the page.
    const MeasuresKept measures(m_dm.Misure);
    // The window goes with the command, also when loading or composing fails.
    const auto word = std::make_unique<TWord>(m_dm, this);
    const QString path = DpsComposer::templatePath();
    // A template file takes precedence; when it does not exist the built-in DPS resource is
    // loaded.
    if (QFile::exists(path))
        DpsComposer::LoadDPSFile(path, word->document());
    else
        DpsComposer::LoadDPSResource(QStringLiteral("DPS"), word->document());
    // Composition fills the document from the data before the window is shown modally.
    word->ComposeDPS();
    word->exec();
}

void TWinMain::actLettereExecute()
{
    StaffReportWindows::PrintLettere(m_dm, this);
}

void TWinMain::actIncarichiExecute()
{
    // Freed when the command ends, whatever the result.
    const auto dialog = std::make_unique<TIncarichiDlg>(m_dm, this);
    dialog->exec();
}

void TWinMain::actRegistroExecute()
{
    // The register edits the rows the pages show: what a page holds unposted is settled first, so that
    // the two never write the same row from two sides.
    if (!settlePendingEdits(QStringLiteral("aprire il registro dei trattamenti")))
        return;
    const auto window = std::make_unique<TRegistroTrattamenti>(m_dm, this);
    window->exec();
}

void TWinMain::actViolazioniExecute()
{
    // The breaches are rows of their own: what a page holds unposted stays as it is, in its own dataset.
    const auto window = std::make_unique<TRegistroViolazioni>(m_dm, this);
    window->exec();
}

void TWinMain::PrintUsersExecute()
{
    StaffReportWindows::PrintPswdList(m_dm, this);
}

void TWinMain::dxBarButton2Click()
{
    core::MessageBox::show(
        core::MessageBox::Information, QStringLiteral("Attenzione"),
        QStringLiteral(
            "La modifca del modello di DPS può portare a conseguenze indesiderate e al non "
            "funzionamento\r\ngenerale del programma.\r\n\r\nPrestare molta attenzione a non "
            "modificare il contenuto degli allegati e limitarsi solo a ciò che è visibile.\r\n"
            "Esistono dei dati che non sono visibili, e nel caso vengano eliminati, molto "
            "probabilmente il risultato \r\nsarà quellodi una non funzionalità di stampa del DPS."));
    // No fallback to the shipped template: without the file the command ends with the error, and
    // "Ripristina DPS originale" creates it.
    const QString path = DpsComposer::templatePath();
    TemplateEditor editor;
    editor.setWindowTitle(QStringLiteral("Tutelio - Modifica documento programmatico"));
    try {
        editor.load(path);
    } catch (const core::Error& e) {
        // Only a missing file gets the extra hint; any other read failure is rethrown unchanged.
        if (core::FileError::cause(path, core::FileError::Access::Read) != core::FileError::Cause::Missing)
            throw;
        // The same box says how to make the file.
        throw core::Error(
            e.message() +
                QStringLiteral(".\n\nPer crearlo scegliere \"%1\" nel menu \"Strumenti\", poi di nuovo "
                               "\"%2\".")
                    .arg(QString(actRipristinaDPS->text()).remove(u'&'),
                         QString(dxBarButton2->text()).remove(u'&')),
            e.offset(), e.detail());
    }
    // "OK" and "Cancel" alike lead to the question.
    editor.exec();
    // Yes is the default answer; saving writes to the editable template path.
    if (core::MessageBox::show(core::MessageBox::Question, QStringLiteral("Conferma"),
                               QStringLiteral("Salvare le modifiche effettuare al DPS"),
                               core::MessageBox::Yes | core::MessageBox::No,
                               core::MessageBox::Yes) == core::MessageBox::Yes)
        editor.save(DpsComposer::editableTemplatePath());
}

void TWinMain::actRipristinaDPSExecute()
{
    // The restore runs only on an explicit Yes; a closed box counts as No.
    if (core::MessageBox::show(core::MessageBox::Question, QStringLiteral("Conferma"),
                               QStringLiteral("Questa procedura ripristinerà il DPS originale, continuare?"),
                               core::MessageBox::Yes | core::MessageBox::No,
                               core::MessageBox::Yes) != core::MessageBox::Yes)
        return;
    m_dm.RestoreDPS();
    core::MessageBox::show(core::MessageBox::Information, QStringLiteral("Informazione"),
                           QStringLiteral("DPS ripristinato regolarmente."));
}

void TWinMain::NextActUpdate()
{
    NextAct->setEnabled(NextBtn->isEnabled());
}

void TWinMain::PrevActUpdate()
{
    PrevAct->setEnabled(PrevBtn->isEnabled());
}

void TWinMain::GeneraActUpdate()
{
    GeneraAct->setEnabled(GeneraDPS->isEnabled());
}

void TWinMain::Action1Execute()
{
    // Written directly: the dialog and its storage are gone by now.
    core::SettingsFile().writeString(QStringLiteral("MainData"), QStringLiteral("HideFirst_Checked"),
                                     Action1->isChecked() ? QStringLiteral("False") : QStringLiteral("True"));
}

void TWinMain::ChangeDBExecute()
{
    // The check mark has already flipped when this runs, so its state is the database being
    // switched to.
    const bool sample = ChangeDB->isChecked();
    // the switch happens whole or not at all: what is being edited is saved first, or dropped if the user
    // says so, or the switch does not take place
    if (!settlePendingEdits(sample ? QStringLiteral("passare ai dati di esempio")
                                   : QStringLiteral("tornare ai propri dati"))) {
        ChangeDB->setChecked(!sample);
        return;
    }
    bool opened = false;
    try {
        // The checked state picks the file: the sample database when checked, the user's own when
        // not.
        opened =
            m_dm.OpenDatabase(sample ? QStringLiteral("db/esempio.fdb") : QStringLiteral("db/privacydb.fdb"));
    } catch (const core::Error&) {
        // The schema update failed before either file was opened: no switch took place, so the check mark
        // goes back and choosing the command again retries the same switch.
        ChangeDB->setChecked(!sample);
        throw;
    }
    if (!opened) {
        // A false result shows the message and ends the program with exit code 0.
        core::MessageBox::show(core::MessageBox::Critical, QStringLiteral("Tutelio"), kOpenFailed);
        throw core::ProgramExit(0);
    }
    // The title and the status panel mark the sample data while it is open.
    setWindowTitle(sample ? kSampleTitle : kTitle);
    SBPanels[2]->setText(sample ? kSamplePanel : QString());
    // Back to the welcome page as a forward move, so the new database is read page by page anew.
    PM.goTo(PageDefault, true);
}

void TWinMain::InfoExecute()
{
    TDlgInfo dialog(this);
    dialog.exec();
}

void TWinMain::BrowseURL1Execute()
{
    const QUrl url(homePage());
    // A failure to open the address is thrown, and guarded reports it in the error box.
    if (!QDesktopServices::openUrl(url))
        throw core::Error(QStringLiteral("Impossibile aprire l'indirizzo %1").arg(url.toString()));
}
