#include "app/Application.h"
#include "app/OptionalDateEdit.h"
#include "app/Program.h"
#include "app/Startup.h"
#include "app/TDlgMain.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/MessageBox.h"
#include "data/TDMMain.h"
#include "support/FindChild.h"
#include "support/ProgramFixture.h"
#include "support/TempDatabase.h"
#include "wizard/TWinMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>

using core::MessageBox;

namespace {

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Answers the modal dialog once the start-up shows it. Without a dialog in time the answer never runs, and
// the test sees that through `shown`.
struct DialogAnswer
{
    explicit DialogAnswer(std::function<void(TDlgMain&)> answer)
    {
        QTimer::singleShot(0, [this, answer] {
            auto* dialog = qobject_cast<TDlgMain*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            answer(*dialog);
        });
    }
    bool shown = false;
};

void type(QWidget* edit, const QString& text)
{
    QTest::keyClicks(edit, text);
}

// The initial dialog filled in as a first-time user does, then "Avanti".
void fillFirstRun(TDlgMain& dialog)
{
    type(dialog.TitRagSog, QStringLiteral("Dott. Paolo Neri"));
    type(dialog.TitNascita, QStringLiteral("Padova"));
    dialog.TitData->setDate(QDate(1971, 3, 2));
    type(dialog.TitUID, QStringLiteral("pneri"));
    type(dialog.TitPSWD, QStringLiteral("segreta"));
    type(dialog.RedRagSoc, QStringLiteral("Ing. Sara Conti"));
    type(dialog.RedQLF, QStringLiteral("Consulente"));
    QVERIFY(dialog.OkBtn->isEnabled());
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
}

void prepareStarted(ProgramFixture& program)
{
    program.writeFirstRunData(QStringLiteral("True"));
    program.set("MainData", "HideFirst_Checked", "True");
    program.set("DBUpdate", "Version", "261217");
}

// Whether process `pid` has the file at `path` open.
bool holdsOpen(qint64 pid, const QString& path)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : descriptors.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == path)
            return true;
    return false;
}

// The running program's event loop, until something ends it; its exit code. The loop's own guard ends a
// test that would otherwise wait for ever.
int runLoop()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-99); });
    guard.start(60000);
    return QCoreApplication::exec();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init() { MessageBox::clearHistory(); }

    void firstRunEndToEnd()
    {
        ProgramFixture program;
        Startup startup;
        DialogAnswer answer(fillFirstRun);
        QVERIFY(startup.run());
        QVERIFY(answer.shown);

        TWinMain* window = startup.mainWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Tutelio by Norvallo"));
        QVERIFY(!findNamed<QAction>(*window, "Action1")->isChecked());
        QCOMPARE(program.get("MainData", "Initialized"), QStringLiteral("True"));
        QCOMPARE(program.get("MainData", "TitUID_Text"), QStringLiteral("pneri"));
        QCOMPARE(program.get("DBUpdate", "Version"), QStringLiteral("261217"));

        // The titolare is the project's first person.
        db::Dataset& figure = startup.dataModule()->Figure;
        QCOMPARE(figure.recordCount(), 1);
        QCOMPARE(figure.fieldByName("RAGSOC").asString(), QStringLiteral("Dott. Paolo Neri"));
        QCOMPARE(figure.fieldByName("DATA_NASCITA").asDate(), QDate(1971, 3, 2));
        QCOMPARE(figure.fieldByName("INCARICO_ID").asInteger(), 50);
        QCOMPARE(startup.dataModule()->DefaultTitolareId, figure.fieldByName("ID").asInteger());
        QVERIFY(MessageBox::history().isEmpty());
    }

    // An installed, read-only program folder: the databases are copied to the user's data folder and the
    // settings go to the user's configuration folder; nothing in the program folder changes.
    void installedProgramUsesTheUsersFolders()
    {
        ProgramFixture program;
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        core::ProgramFolder::setOverride(program.dir.path(), QStringLiteral("tutelio"), /*shared=*/true);
        const QByteArray shipped = digest(program.file("db/privacydb.fdb"));
        Startup startup;
        DialogAnswer answer(fillFirstRun);
        const bool started = startup.run();
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(started);

        const QString own = home.filePath("data/Tutelio/db/privacydb.fdb");
        QCOMPARE(startup.dataModule()->PrivDB.databaseName(), own);
        QCOMPARE(startup.dataModule()->Figure.fieldByName("RAGSOC").asString(), QStringLiteral("Dott. Paolo Neri"));
        QVERIFY(QFileInfo::exists(home.filePath("data/Tutelio/db/esempio.fdb")));
        const core::SettingsFile settings(home.filePath("config/Tutelio/tutelio.ini"));
        QCOMPARE(settings.readString("MainData", "TitUID_Text", "<missing>"), QStringLiteral("pneri"));
        QCOMPARE(settings.readString("DBUpdate", "Version", "<missing>"), QStringLiteral("261217"));
        QVERIFY(!QFileInfo::exists(program.file("tutelio.ini")));
        QCOMPARE(digest(program.file("db/privacydb.fdb")), shipped);
    }

    void rinunciaTouchesNoDatabase()
    {
        ProgramFixture program;
        const QByteArray before = digest(program.file("db/privacydb.fdb"));
        Startup startup;
        DialogAnswer answer([](TDlgMain& dialog) {
            type(dialog.TitRagSog, QStringLiteral("Sig. Luca Gallo"));
            dialog.HideFirst->setChecked(true);
            QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        });
        QVERIFY(!startup.run());
        QVERIFY(answer.shown);
        QVERIFY(!startup.dataModule());
        QVERIFY(!startup.mainWindow());
        QCOMPARE(program.get("MainData", "TitRagSog_Text"), QStringLiteral("Sig. Luca Gallo"));
        QCOMPARE(program.get("MainData", "HideFirst_Checked"), QStringLiteral("True"));
        QCOMPARE(program.get("DBUpdate", "Version"), QStringLiteral("<missing>"));
        QCOMPARE(digest(program.file("db/privacydb.fdb")), before);
    }

    void hideFirstOpensDirectly()
    {
        ProgramFixture program;
        prepareStarted(program);
        Startup startup;
        DialogAnswer answer([](TDlgMain& dialog) { dialog.reject(); });
        QVERIFY(startup.run());
        QVERIFY(!answer.shown);
        QVERIFY(startup.mainWindow()->isVisible());
        QVERIFY(!findNamed<QAction>(*startup.mainWindow(), "Action1")->isChecked());
        // The dialog that was never shown wrote back what it restored.
        QCOMPARE(program.get("MainData", "HideFirst_Checked"), QStringLiteral("True"));
        QCOMPARE(program.get("MainData", "TitRagSog_Text"), QStringLiteral("Sig. Marco Bellin"));
    }

    // "Controlla aggiornamenti..." of the started window runs the update check: a server that cannot be
    // reached gives the no-update message. The check works in the user's cache folder and leaves nothing.
    void checkUpdateCommand()
    {
        ProgramFixture program;
        prepareStarted(program);
        program.set("Update", "DescriptorUrl", "http://127.0.0.1:1/dpssetup.inf");
        QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        Startup startup;
        QVERIFY(startup.run());
        QVERIFY(findNamed<QAction>(*startup.mainWindow(), "CheckUpdate")->isEnabled());
        MessageBox::clearHistory();
        findNamed<QAction>(*startup.mainWindow(), "CheckUpdate")->trigger();
        qunsetenv("XDG_CACHE_HOME");
        const QDir downloads(cache.filePath(QStringLiteral("Tutelio/aggiornamenti")));
        QVERIFY(downloads.exists());
        QVERIFY(downloads.isEmpty());
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().first().text,
                 QStringLiteral("Non ci sono nuovi aggiornamenti, oppure non è stato possibile contattare il "
                                "server."));
    }

    // A main file without its project row cannot be seeded: OpenDatabase fails.
    void databaseNotOpened()
    {
        ProgramFixture program;
        prepareStarted(program);
        program.set("MainData", "Initialized", "False");
        {
            TempDatabase empty;
            {
                OpenDatabase open(empty.path);
                db::ScriptRunner runner(&open.transaction);
                runner.runFile(ProgramFixture::source("sql/schema.sql"));
                runner.runFile(ProgramFixture::source("sql/shipped.sql"));
                if (open.transaction.isActive())
                    open.transaction.commit();
            }
            QFile::remove(program.file("db/privacydb.fdb"));
            QVERIFY(QFile::copy(empty.path, program.file("db/privacydb.fdb")));
        }
        Startup startup;
        QVERIFY(!startup.run());
        QVERIFY(!startup.mainWindow());
        QCOMPARE(MessageBox::history().size(), 1);
        const MessageBox::Shown shown = MessageBox::history().constFirst();
        QCOMPARE(shown.icon, MessageBox::Critical);
        QCOMPARE(shown.caption, QStringLiteral("Tutelio"));
        QCOMPARE(shown.text, QStringLiteral("Impossibile aprire il database, l'applicazione sarà terminata.\n"
                                            "Una nuova installazione potrebbere risolvere il problema."));
    }

    // The schema update's errors are not turned into a failed open: they leave start-up.
    void upgradeErrorEscapes()
    {
        ProgramFixture program;
        prepareStarted(program);
        program.set("DBUpdate", "Version", "0");
        QVERIFY(QFile::remove(program.file("db/update_220905.sql")));
        Startup startup;
        QVERIFY_THROWS_EXCEPTION(core::Error, startup.run());
        QVERIFY(!startup.mainWindow());
        QCOMPARE(program.get("DBUpdate", "Version"), QStringLiteral("0"));
    }

    // The program's exit: the loop runs until the main window closes; the escaping update error and the
    // cancelled dialog end it without one.
    void programExit_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::addRow("main window closed") << "started" << 0 << QString();
        QTest::addRow("dialog cancelled") << "cancelled" << 0 << QString();
        QTest::addRow("schema update failed") << "update" << 1 << "Application Error";
        QTest::addRow("sample data not opened") << "switch" << 0 << "Tutelio";
    }
    void programExit()
    {
        QFETCH(QString, situation);
        QFETCH(int, code);
        QFETCH(QString, caption);
        core::ProgramEnd::reset();
        ProgramFixture program;
        prepareStarted(program);
        if (situation == QLatin1String("cancelled"))
            program.set("MainData", "HideFirst_Checked", "False");
        if (situation == QLatin1String("update")) {
            program.set("DBUpdate", "Version", "0");
            QVERIFY(QFile::remove(program.file("db/update_220905.sql")));
        }
        if (situation == QLatin1String("switch"))
            QVERIFY(QFile::remove(program.file("db/esempio.fdb")));
        DialogAnswer answer([](TDlgMain& dialog) { dialog.reject(); });
        // Once the main window is up and the loop runs: close it, or ask for the sample data.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<TWinMain*>(w);
                if (!window || !window->isVisible())
                    continue;
                poll.stop();
                if (situation == QLatin1String("switch"))
                    findNamed<QAction>(*window, "ChangeDB")->trigger();
                else
                    window->close();
                return;
            }
        });
        poll.start();
        QCOMPARE(Program::run(), code);
        QCOMPARE(MessageBox::history().isEmpty() ? QString() : MessageBox::history().constLast().caption,
                 caption);
        QCOMPARE(answer.shown, situation == QLatin1String("cancelled"));
        core::ProgramEnd::reset();
    }

    // SIGTERM (a desktop logging out), SIGINT and SIGHUP end the real program cleanly: exit code 0 within
    // seconds, and the database closed, whole, for the next program. The embedded engine used to catch
    // SIGTERM and SIGINT itself, shut the connection down and let the program run on without a database.
    void signalEndsTheRunningProgram_data()
    {
        QTest::addColumn<int>("number");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGINT") << SIGINT;
        QTest::addRow("SIGHUP") << SIGHUP;
    }
    void signalEndsTheRunningProgram()
    {
        QFETCH(int, number);
        ProgramFixture program;
        prepareStarted(program);
        // The program works beside itself: a copy of it in the fixture's folder opens the fixture's files.
        QVERIFY(QFile::copy(QStringLiteral(TUTELIO_EXECUTABLE), program.file("tutelio")));
        QVERIFY(QFile::setPermissions(program.file("tutelio"), QFile::ReadOwner | QFile::ExeOwner));
        const QString database = QFileInfo(program.file("db/privacydb.fdb")).canonicalFilePath();

        QProcess tutelio;
        tutelio.start(program.file("tutelio"), {});
        QVERIFY(tutelio.waitForStarted());
        // Ready once the database is open; its handlers are in place before that.
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(tutelio.processId(), database), 30000);
        QCOMPARE(::kill(pid_t(tutelio.processId()), number), 0);
        QVERIFY2(tutelio.waitForFinished(10000), "the program still runs after the signal");
        QCOMPARE(tutelio.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tutelio.exitCode(), 0);
        QCOMPARE(committedRows(database, "select count(*) from PROJECTS").value(0).value(0).toInt(), 1);
    }

    // The signal's end leaves the page shown as a page change would: a pending edit that the data rules
    // accept is posted and committed, a refused one is dropped; neither asks anything.
    void signalPostsThePendingEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addRow("accepted") << "Dott. Paolo Neri"
                                  << "Dott. Paolo Neri";
        QTest::addRow("refused, required name emptied") << ""
                                                        << "Sig. Marco Bellin";
    }
    void signalPostsThePendingEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ProgramFixture program;
        prepareStarted(program);
        program.set("MainData", "Initialized", "False"); // the titolare is seeded: one person to edit
        core::ProgramEnd::reset();
        Startup startup;
        QVERIFY(startup.run());
        TWinMain& window = *startup.mainWindow();
        QVERIFY(window.goToPage(TWinMain::PagePersonale));
        db::Dataset& figure = startup.dataModule()->Figure;
        figure.edit();
        figure.fieldByName("RAGSOC").setAsString(typed);

        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        QCOMPARE(runLoop(), 0);
        QCOMPARE(core::ProgramEnd::requested(), std::optional<int>(0));
        QVERIFY(MessageBox::history().isEmpty());
        QCOMPARE(committedRows(program.file("db/privacydb.fdb"), "select RAGSOC from FIGURE")
                     .value(0)
                     .value(0)
                     .toString(),
                 stored);
        core::ProgramEnd::reset();
    }

    // A signal while a modal window is open ends its loop too, and then the program's, with 0.
    void signalEndsFromAModalWindow()
    {
        ProgramFixture program;
        prepareStarted(program);
        core::ProgramEnd::reset();
        Startup startup;
        QVERIFY(startup.run());
        QTimer::singleShot(0, [&] {
            // The signal waits in its pipe until a loop reads it: the about dialog's, which runs inside
            // this handler until something ends it.
            ::raise(SIGTERM);
            findNamed<QAction>(*startup.mainWindow(), "Info")->trigger();
        });
        QCOMPARE(runLoop(), 0);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(core::ProgramEnd::requested(), std::optional<int>(0));
        core::ProgramEnd::reset();
    }

    // An error that no handler catches reaches the standard error box from the event dispatch.
    void uncaughtErrorReachesErrorBox()
    {
        struct Failing : QObject
        {
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::User)
                    throw core::Error(QStringLiteral("Operazione non riuscita"));
                return QObject::event(e);
            }
        } failing;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&failing, &event);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constFirst().caption, QStringLiteral("Tutelio by Norvallo"));
        QCOMPARE(MessageBox::history().constFirst().icon, MessageBox::Critical);
        QCOMPARE(MessageBox::history().constFirst().text, QStringLiteral("Operazione non riuscita."));
    }
};

// The program's own application object, with the real message boxes replaced by the test seam's history.
int main(int argc, char** argv)
{
    Application app(argc, argv);
    MessageBox::setPresenter({});
    QTEST_SET_MAIN_SOURCE_PATH
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStartup.moc"
