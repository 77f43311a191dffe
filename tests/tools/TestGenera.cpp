/*
 * Runs the tutelio-genera executable as a child process and checks its exit code, its stderr and
 * stdout, and the file it writes, including the file's permissions. Each test builds a
 * ProgramFixture (a throwaway folder with the shipped databases and a settings file) and usually
 * writes the first-run settings. It then calls genera() with arguments and an environment and
 * reads the result back with RtfDocument, OdfPackageReader, pdftotext or LibreOffice. Tests that
 * need a Firebird server, LibreOffice or pdftotext skip when these are missing. Every slot ending
 * in _data supplies rows that the slot of the same name reads with QFETCH.
 */
#include "db/Query.h"
#include "reports/Authorisations.h"
#include "reports/StaffReports.h"
#include "richtext/RtfDocument.h"
#include "support/ExternalTools.h"
#include "support/FirebirdServer.h"
#include "support/OdfPackageReader.h"
#include "support/ProgramFixture.h"
#include "support/TableRows.h"
#include "support/TempDatabase.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace richtext;

namespace {

// exitCode stays -1 when the process did not exit normally, for example when a signal killed it.
struct Run
{
    int exitCode = -1;
    QString stderrText;
    QString stdoutText;
};

// Waits up to two minutes and aborts the whole test run if the tool hangs. With withoutDisplay,
// the three variables that would let Qt pick a platform plugin or reach a display are removed, so
// the child runs as on a headless machine. `env` is taken by value, so the caller's environment is
// never changed.
Run genera(const QStringList& args, bool withoutDisplay = false,
           QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    if (withoutDisplay) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TUTELIO_GENERA), args);
    if (!process.waitForFinished(120000))
        qFatal("tutelio-genera did not finish");
    // Both streams are read only after the process has ended and are decoded with the local 8-bit
    // codec.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError()),
            QString::fromLocal8Bit(process.readAllStandardOutput())};
}

// A missing or unreadable file gives empty bytes, so checks on its content fail instead of
// aborting the run.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `count` more persons in the sample project, holding the roles 2 to 7 in turn: as many more letters.
void addPersons(const QString& database, int count)
{
    OpenDatabase db(database);
    db::Query insert(&db.transaction);
    // Loops inside one execute block. User names and passwords get suffixes 0, 1, 2 and so on, and
    // birth dates move forward one day per person. INCARICO_ID cycles through 51 + i mod 6; for
    // example, i = 7 gives 52.
    insert.setVerbatimSql(
        QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < %1) do begin "
            "insert into FIGURE (PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, "
            "INCARICO_ID) values (1, 'u' || :i, 'p' || :i, 'Persona ' || :i, 'Vicenza', "
            "dateadd(:i day to date '1970-01-01'), 51 + mod(:i, 6)); i = i + 1; end end")
            .arg(count));
    insert.execute();
    // Commits so that the tool, which opens its own attachment, sees the new rows.
    db.transaction.commit();
}

// Whether process `pid` has a file of `folder` open, named or not (the link of a file without a name reads
// "<folder>/#<inode> (deleted)").
bool writesInto(qint64 pid, const QString& folder)
{
    // Each entry of /proc/<pid>/fd is a symbolic link to the open file. The prefix ends with '/',
    // so a sibling folder whose name merely starts with `folder` does not match.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // readlink does not add a terminating zero, so the returned length bounds the comparison.
        // A target longer than the buffer is cut, but its beginning is still compared.
        char target[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName(descriptors.filePath(fd)).constData(), target, sizeof target);
        // readlink returns -1 for a descriptor that closed between the listing and this call, and
        // such a descriptor is skipped.
        if (length > 0 && QByteArray(target, int(length)).startsWith(prefix))
            return true;
    }
    return false;
}

// The environment of a service or a script started outside a desktop session.
QProcessEnvironment withoutRuntimeDir()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    return env;
}

// The text a file of the GDPR documents shows, by its format; "" for a PDF when pdftotext is missing.
QString readableText(const QString& path)
{
    const QByteArray bytes = readFile(path);
    // The suffix is lower-cased, so names such as REGISTRO.ODS are read by their format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("rtf"))
        return RtfDocument::fromRtf(bytes).plainText();
    if (suffix == QLatin1String("odt") || suffix == QLatin1String("ods"))
        return OdfPackageReader::read(bytes).content.text;
    if (suffix == QLatin1String("pdf"))
        return ExternalTools::run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // HTML and CSV are taken as UTF-8 text as they stand.
    return QString::fromUtf8(bytes);
}

// Runs `sql` on the database file and commits.
void execute(const QString& database, const QString& sql)
{
    OpenDatabase db(database);
    db::Query query(&db.transaction);
    query.setSql(sql);
    query.execute();
    // Commits so that the tool's separate attachment sees the change.
    db.transaction.commit();
}

QStringList entries(const QString& folder)
{
    // Hidden is included, so a dot-named temporary file left behind also shows up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestGenera : public QObject
{
    Q_OBJECT

private slots:
    // Every row must be refused as a usage error. The rows cover required options left out,
    // malformed options, and pairs of document and format that the tool does not write, such as
    // the DPS as HTML or the user list as ODT. x.fdb never exists, yet exit code 2 rather than 1
    // is expected, so the arguments must be checked before any database is opened.
    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("nothing") << QStringList{};
        QTest::addRow("no output") << QStringList{"--db", "x.fdb"};
        QTest::addRow("no output, no database") << QStringList{"--document", "lettere"};
        QTest::addRow("value missing") << QStringList{"--db", "x.fdb", "--output"};
        QTest::addRow("unknown option") << QStringList{"--db", "x.fdb", "--output", "o.rtf", "--pdf"};
        QTest::addRow("repeated option")
            << QStringList{"--db", "x.fdb", "--db", "y.fdb", "--output", "o.rtf"};
        QTest::addRow("unknown document")
            << QStringList{"--db", "x.fdb", "--output", "o.rtf", "--document", "x"};
        QTest::addRow("dps as html") << QStringList{"--db", "x.fdb", "--output", "o.html"};
        QTest::addRow("list as odt") << QStringList{"--db",  "x.fdb",      "--output",
                                                    "o.odt", "--document", "utenti"};
        QTest::addRow("dps as ods") << QStringList{"--db", "x.fdb", "--output", "o.ods"};
        QTest::addRow("letters as csv")
            << QStringList{"--db", "x.fdb", "--output", "o.csv", "--document", "lettere"};
        QTest::addRow("authorisations as odt")
            << QStringList{"--db", "x.fdb", "--output", "o.odt", "--document", "autorizzazioni"};
        QTest::addRow("authorisations as ods")
            << QStringList{"--db", "x.fdb", "--output", "o.ods", "--document", "autorizzazioni"};
        // "registri" is not a document name; "registro" is.
        QTest::addRow("register misspelt")
            << QStringList{"--db", "x.fdb", "--output", "o.pdf", "--document", "registri"};
    }

    void wrongUsage()
    {
        QFETCH(QStringList, args);
        const Run run = genera(args);
        // 2 marks wrong usage, while the failures of an accepted command line end with 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.stderrText.contains("uso: tutelio-genera"));
    }

    // --help and --version win over anything else on the line, print on stdout and end with 0.
    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::addRow("help") << QStringList{"--help"} << "  --document TIPO      il documento da scrivere";
        QTest::addRow("help lists the GDPR documents")
            << QStringList{"--help"}
            << "registro        il registro delle attività di trattamento (art. 30 GDPR)\n"
               "                         violazioni      il registro delle violazioni dei dati personali\n"
               "                         autorizzazioni  le autorizzazioni e le designazioni del personale\n";
        // An option left without its value and an unknown option beside --help still give the help
        // and exit 0.
        QTest::addRow("help among wrong options")
            << QStringList{"--db", "--help", "--pdf"} << "Codici di uscita";
        // The version macro is joined to the literals at compile time, so the whole line, newline
        // included, must match.
        QTest::addRow("version") << QStringList{"--version"} << "tutelio-genera " TUTELIO_FILE_VERSION "\n";
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        // Help and version must work with no display or platform plugin at all.
        const Run run = genera(args, /*withoutDisplay=*/true);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.stdoutText.contains(expected), qPrintable(run.stdoutText));
        QVERIFY(run.stderrText.isEmpty());
    }

    void errorsExitWithOne_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("templateText"); // "" for no template file
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("output");
        QTest::addRow("missing database") << "manca.fdb"
                                          << ""
                                          << "non esiste"
                                          << "out.rtf";
        // The settings file is passed as the database. The empty message matches any stderr, so
        // only the exit code, the prefix and the absent output are checked.
        QTest::addRow("not a database") << "tutelio.ini"
                                        << ""
                                        << ""
                                        << "out.rtf";
        // The template text is 8 characters long, with one group left open, and the message must
        // name position 8.
        QTest::addRow("broken template") << "db/esempio.fdb"
                                         << "{\\rtf1 {"
                                         << "posizione 8"
                                         << "out.rtf";
        // the paged formats are written by tutelio-impagina, which takes over the process
        QTest::addRow("missing database, pdf") << "manca.fdb"
                                               << ""
                                               << "non esiste"
                                               << "out.pdf";
        QTest::addRow("broken template, odt") << "db/esempio.fdb"
                                              << "{\\rtf1 {"
                                              << "posizione 8"
                                              << "out.odt";
    }

    void errorsExitWithOne()
    {
        QFETCH(QString, db);
        QFETCH(QString, templateText);
        QFETCH(QString, message);
        QFETCH(QString, output);
        ProgramFixture program;
        program.writeFirstRunData();
        QStringList args{"--db", program.file(db), "--output", program.file(output)};
        // Only rows with template text get a --template option pointing to the written file.
        if (!templateText.isEmpty()) {
            QFile file(program.file("modello.rtf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(templateText.toLatin1());
            file.close();
            args << "--template" << file.fileName();
        }
        const Run run = genera(args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.stderrText.contains(message), qPrintable(run.stderrText));
        QVERIFY(run.stderrText.contains("tutelio-genera: "));
        // A failed run leaves no output file behind.
        QVERIFY(!QFile::exists(program.file(output)));
    }

    // Without --db the database is the server's that the settings name: the DPS (written by this program)
    // and the letters (by tutelio-impagina) alike, from any folder.
    void fromTheServerOfTheSettings()
    {
        FirebirdServer server;
        // Skips the test, with the server's reason, where no Firebird server can be started.
        if (!server.start())
            QSKIP(qPrintable(server.whyNot()));
        ProgramFixture program;
        program.writeFirstRunData();
        program.set("Database", "Server", server.address());
        program.set("Database", "Path", server.place(program.file("db/esempio.fdb"), "esempio.fdb"));
        program.set("Database", "User", server.user());
        program.set("Database", "Password", server.password());
        // The local copy is removed, so success can only come through the server named in the
        // settings.
        QFile::remove(program.file("db/esempio.fdb"));
        const QString settings = program.file("tutelio.ini");
        // No --db is given: the database must come from the [Database] section of the settings.
        const Run dps = genera({"--settings", settings, "--output", program.file("dps.rtf")});
        QVERIFY2(dps.exitCode == 0, qPrintable(dps.stderrText));
        QVERIFY(RtfDocument::fromRtf(readFile(program.file("dps.rtf")))
                    .plainText()
                    .contains("Sartorelli Ferrandi Ricambi S.r.l."));
        const Run letters = genera(
            {"--settings", settings, "--document", "lettere", "--output", program.file("lettere.html")});
        QVERIFY2(letters.exitCode == 0, qPrintable(letters.stderrText));
        QVERIFY(readFile(program.file("lettere.html")).contains("Sartorelli Ferrandi Ricambi S.r.l."));

        // With Server empty and no --db, the tool has no database to open and must end with 1.
        program.set("Database", "Server", "");
        const Run none = genera({"--settings", settings, "--output", program.file("nulla.rtf")});
        QCOMPARE(none.exitCode, 1);
        QVERIFY2(none.stderrText.contains("Manca --db, e il file delle impostazioni " + settings +
                                          " non indica un server di database nella sezione [Database]."),
                 qPrintable(none.stderrText));
    }

    // A refusal of the server reaches the user in Italian only, and over-long credentials in the settings are
    // refused before the server is asked; the engine's own text goes to the system log. (The engine's
    // English, "Your user name and password are not defined..." or "Internal error when using clumplet
    // API", used to follow the Italian on stderr.)
    void serverRefusalsInItalianOnly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("messages"); // any of them
        // the server reports a wrong password in one of two ways
        QTest::addRow("wrong password")
            << "*"
            << "sbagliata"
            << QStringList{
                   "Impossibile aprire il database %1.\nNome utente o password del database non validi.",
                   "Impossibile aprire il database %1.\nAccesso al server del database non riuscito: "
                   "controllare nome utente e password."};
        // A "*" in user or password stands for the server's real credentials, which the test fills
        // in below.
        QTest::addRow("user name too long")
            << QString(300, 'u') << "*"
            << QStringList{
                   "Il nome utente del database è troppo lungo: al massimo 31 caratteri. Correggere la voce "
                   "User della sezione [Database] del file delle impostazioni %2."};
        QTest::addRow("password too long")
            << "*" << QString(100000, 'p')
            << QStringList{
                   "La password del database è troppo lunga: al massimo 63 caratteri. Correggere la voce "
                   "Password della sezione [Database] del file delle impostazioni %2."};
    }
    void serverRefusalsInItalianOnly()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, messages);
        FirebirdServer server;
        if (!server.start())
            QSKIP(qPrintable(server.whyNot()));
        ProgramFixture program;
        program.writeFirstRunData();
        const QString path = server.place(program.file("db/esempio.fdb"), "esempio.fdb");
        program.set("Database", "Server", server.address());
        program.set("Database", "Path", path);
        program.set("Database", "User", user == "*" ? server.user() : user);
        program.set("Database", "Password", password == "*" ? server.password() : password);
        const QString settings = program.file("tutelio.ini");
        // Each message is turned into the whole expected stderr. %1 becomes address:path, %2 the
        // settings file, and the prefix and final newline are added.
        for (QString& message : messages)
            message = "tutelio-genera: " +
                      message.replace("%1", server.address() + ':' + path).replace("%2", settings) + '\n';
        // Runs once for the DPS (no --document) and once for the user list.
        for (const QStringList& options : {QStringList{}, QStringList{"--document", "utenti"}}) {
            const Run run =
                genera(QStringList{"--settings", settings, "--output", program.file("out.rtf")} + options);
            QCOMPARE(run.exitCode, 1);
            // stderr must equal one of the messages exactly, so any extra line, such as the
            // engine's own English text, fails the check.
            QVERIFY2(messages.contains(run.stderrText), qPrintable(run.stderrText));
        }
    }

    // The DPS as RTF is written by a program that loads QtCore only: no display, platform plugin or font
    // is involved, so not even a platform that does not exist stops it. The paged formats need one.
    void rtfNeedsNoGraphics()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        const QStringList args{"--db", program.file("db/esempio.fdb"), "--output"};
        QProcessEnvironment noPlatform = QProcessEnvironment::systemEnvironment();
        // "nessuna" names a platform plugin that does not exist. A tool that loaded the GUI would
        // fail here, so the RTF run succeeding proves it does not.
        noPlatform.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nessuna"));
        const Run rtf = genera(args + QStringList{program.file("dps.rtf")}, false, noPlatform);
        QVERIFY2(rtf.exitCode == 0, qPrintable(rtf.stderrText));
        QVERIFY(readFile(program.file("dps.rtf")).startsWith("{\\rtf1"));
        const Run pdf = genera(args + QStringList{program.file("dps.pdf")}, false, noPlatform);
        QVERIFY(pdf.exitCode != 0);
        // The failed PDF run must leave no file behind.
        QVERIFY(!QFile::exists(program.file("dps.pdf")));
    }

    // A file that cannot be read or written is named with the reason in Italian, whatever the system's
    // language: the template reader, the database, the settings named, the RTF writer and the PDF export.
    void fileErrors_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("options"); // beside --output (and the sample's --db); %1: the folder
        QTest::addColumn<QString>("expected");
        QTest::addRow("template is a folder")
            << "out.rtf" << QStringList{"--template", "%1/db"}
            << "Impossibile leggere il file \"%1/db\": è una cartella, non un file";
        QTest::addRow("template missing")
            << "out.rtf" << QStringList{"--template", "%1/manca.rtf"}
            << "Impossibile leggere il file \"%1/manca.rtf\": il file non esiste";
        // not read at all: without end, or waiting for a writer
        QTest::addRow("template linked to /dev/zero")
            << "out.rtf" << QStringList{"--template", "%1/zero.rtf"}
            << "Impossibile leggere il file \"%1/zero.rtf\": è un dispositivo, non un file";
        QTest::addRow("template a pipe")
            << "out.rtf" << QStringList{"--template", "%1/pipe.rtf"}
            << "Impossibile leggere il file \"%1/pipe.rtf\": è una pipe, non un file";
        QTest::addRow("database a folder")
            << "out.rtf" << QStringList{"--db", "%1/db"} << "Il database \"%1/db\" è una cartella, non un file.";
        QTest::addRow("database a pipe")
            << "out.rtf" << QStringList{"--db", "%1/pipe.rtf"}
            << "Il database \"%1/pipe.rtf\" è una pipe, non un file.";
        QTest::addRow("settings missing")
            << "out.rtf" << QStringList{"--settings", "%1/manca.ini"}
            << "Impossibile leggere il file \"%1/manca.ini\": il file non esiste";
        QTest::addRow("settings linked to /dev/zero")
            << "out.rtf" << QStringList{"--settings", "%1/zero.rtf"}
            << "Impossibile leggere il file \"%1/zero.rtf\": è un dispositivo, non un file";
        QTest::addRow("rtf over a folder")
            << "db" << QStringList{} << "Impossibile scrivere il file \"%1/db\": è una cartella, non un file";
        QTest::addRow("pdf into a missing folder")
            << "manca/out.pdf" << QStringList{}
            << "Impossibile scrivere il file \"%1/manca/out.pdf\": la cartella \"%1/manca\" non esiste";
    }

    void fileErrors()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        ProgramFixture program;
        program.writeFirstRunData();
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), program.file("zero.rtf")));
        // Created in every run: zero.rtf links to a device and pipe.rtf is a FIFO. The tool must
        // refuse both without trying to read them.
        QCOMPARE(::mkfifo(QFile::encodeName(program.file("pipe.rtf")).constData(), 0600), 0);
        QStringList args{"--output", program.file(output)};
        for (const QString& option : options)
            args << QString(option).replace("%1", program.dir.path());
        // The sample database is added only when the row does not name its own --db, so each row
        // fails at the one file it names.
        if (!options.contains("--db"))
            args << "--db" << program.file("db/esempio.fdb");
        // The system's reasons would be English here.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        // LC_ALL overrides LANG and every LC_* variable, so the child runs fully in the C locale.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        const Run run = genera(args, false, env);
        QCOMPARE(run.exitCode, 1);
        // arg() replaces every %1, so the row "pdf into a missing folder", which holds %1 twice,
        // gets the folder in both places.
        const QString line = QStringLiteral("tutelio-genera: ") + expected.arg(program.dir.path()) + '\n';
        QVERIFY2(run.stderrText.contains(line), qPrintable(run.stderrText));
    }

    // The tool reads a database as it is: the empty shipped file is neither upgraded nor given a titolare.
    void databaseIsNotChanged()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        const Run run =
            genera({"--db", program.file("db/privacydb.fdb"), "--output", program.file("vuoto.rtf")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
        // "<missing>" is the default that get() returns when the key is absent: the tool wrote no
        // update version into the settings.
        QCOMPARE(program.get("DBUpdate", "Version"), QStringLiteral("<missing>"));
        {
            OpenDatabase db(program.file("db/privacydb.fdb"));
            db::Query query(&db.transaction);
            query.setSql("select count(*) from FIGURE");
            query.execute();
            // The shipped empty database must still have no person after the run.
            QCOMPARE(query.rows().front().front().toInt(), 0);
        }
        const RtfDocument document = RtfDocument::fromRtf(readFile(program.file("vuoto.rtf")));
        // With no person in FIGURE, the titolare merge field shows the placeholder text.
        QCOMPARE(document.findMergeFields(u"titolare").front().result(),
                 QStringLiteral("figura non prevista"));
        QVERIFY(document.tables().size() > 0); // the template's own tables; no data table
        // findTable gives a null table for a name that is absent. Tabella11 exists only when data
        // fills it.
        QVERIFY(document.findTable(u"Tabella11").isNull());
    }

    // The sample database composed into a file that our reader, and LibreOffice where installed, read back.
    void sampleDatabase()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        const QByteArray dbBefore = readFile(program.file("db/esempio.fdb"));
        const QString out = program.file("dps.rtf");
        const Run run = genera({"--db", program.file("db/esempio.fdb"), "--output", out, "--settings",
                                program.file("tutelio.ini")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));

        const RtfDocument document = RtfDocument::fromRtf(readFile(out));
        // A field whose result still equals its name counts as unfilled, so every one of the 18
        // must differ.
        QCOMPARE(document.mergeFields().size(), 18);
        for (const RtfMergeField& field : document.mergeFields())
            QVERIFY2(field.result() != field.name(), qPrintable(field.name()));
        QCOMPARE(document.findMergeFields(u"redattore").front().result(),
                 QStringLiteral("Dott.ssa Elena Vitali"));
        for (const char* name : {"Tabella11", "Tabella12", "Tabella13", "Tabella31", "Tabella32"})
            QVERIFY2(document.findTable(QString::fromLatin1(name)).rows.size() > 1, name);
        int listed = 0;
        for (const RtfParagraph& paragraph : document.paragraphs())
            listed += paragraph.inList && paragraph.listOverride > 0;
        QVERIFY(listed >= 42); // the 42 shipped measures, besides the template's own bullets

        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed: the converted text is not checked");
        QProcess convert;
        convert.setWorkingDirectory(program.dir.path());
        // A private profile inside the fixture folder keeps the conversion apart from any user
        // profile. The output name, txt/dps.txt, comes from the input's base name.
        convert.start(soffice,
                      {"-env:UserInstallation=file://" + program.file("lo-profile"), "--headless",
                       "--convert-to", "txt:Text (encoded):UTF8", "--outdir", program.file("txt"), out});
        // Conversion may be slow on the first start of a new profile, hence four minutes.
        QVERIFY(convert.waitForFinished(240000));
        const QString text = QString::fromUtf8(readFile(program.file("txt/dps.txt")));
        QVERIFY2(text.contains("Data di emissione: 20/03/2026"), qPrintable(text.left(2000)));
        QVERIFY(text.contains("Titolare del trattamento: Dott. Sartorelli Guido"));
        QVERIFY(text.contains("Identificatico del PC"));
        QVERIFY(text.contains(QString::fromUtf8("Finalità perseguita o attività svolta")));
        QVERIFY(!text.contains("redattorequalifica"));
    }

    // A file of the schema before the GDPR registers is read as it is, never updated: the DPS and the
    // staff's reports come out as from the current sample, whose rows it shares.
    void olderSchemaIsReadAsItIs_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("name");
        QTest::addRow("dps") << QStringList() << "dps.rtf";
        QTest::addRow("letters") << QStringList{"--document", "lettere"} << "lettere.html";
        QTest::addRow("users") << QStringList{"--document", "utenti"} << "utenti.html";
    }

    void olderSchemaIsReadAsItIs()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        ProgramFixture program;
        program.writeFirstRunData();
        // Builds the sample company under the schema left by update_220905.sql, in its own
        // temporary file.
        const TempDatabase older(ProgramFixture::script220905(true));
        const TableColumns columns = columnsOf(older.path);
        // VIOLAZIONI is absent, which shows this schema predates the GDPR registers.
        QVERIFY(!columns.contains("VIOLAZIONI"));
        const QString fromOlder = program.file("vecchio-" + name);
        const Run run = genera(QStringList{"--db", older.path, "--output", fromOlder, "--settings",
                                           program.file("tutelio.ini")} +
                                   options,
                               true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
        // The column list is the same after the run, so the tool did not update the schema.
        QCOMPARE(columnsOf(older.path), columns);

        const QString fromCurrent = program.file(name);
        const Run current = genera(QStringList{"--db", program.file("db/esempio.fdb"), "--output",
                                               fromCurrent, "--settings", program.file("tutelio.ini")} +
                                       options,
                                   true);
        QVERIFY2(current.exitCode == 0, qPrintable(current.stderrText));
        // RTF files are compared by their plain text only; HTML files are compared byte for byte.
        if (name.endsWith(".rtf")) {
            const RtfDocument a = RtfDocument::fromRtf(readFile(fromOlder));
            const RtfDocument b = RtfDocument::fromRtf(readFile(fromCurrent));
            QCOMPARE(a.plainText(), b.plainText());
        } else {
            QCOMPARE(readFile(fromOlder), readFile(fromCurrent));
        }
    }

    // PDF and ODT go through the paged rendering, chosen by the extension, on a machine without a display.
    void pagedFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("signature");
        QTest::addRow("pdf") << "dps.pdf" << QByteArray("%PDF-");
        // The upper-case extension must still select ODT; "PK" is the start of any zip archive,
        // which ODT is.
        QTest::addRow("odt, upper case") << "DPS.ODT" << QByteArray("PK");
    }

    void pagedFormats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, signature);
        ProgramFixture program;
        program.writeFirstRunData();
        const QString out = program.file(name);
        const Run run = genera({"--db", program.file("db/esempio.fdb"), "--output", out}, true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
        const QByteArray bytes = readFile(out);
        QVERIFY(bytes.startsWith(signature));
        QVERIFY(bytes.size() > 20000);
        // A paged file must not carry RTF text inside it.
        QVERIFY(!bytes.contains("{\\rtf"));
    }

    // The letters and the user list as the preview prepares them, in the format the extension names.
    void staffReports_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("letters rtf") << QStringList{"--document", "lettere"} << "lettere.rtf"
                                     << QByteArray("{\\rtf");
        // --responsabile is passed as well, and the run must still give a PDF.
        QTest::addRow("letters pdf, by the responsabile")
            << QStringList{"--document", "lettere", "--responsabile"} << "lettere.pdf" << QByteArray("%PDF-");
        QTest::addRow("users html") << QStringList{"--document", "utenti"} << "utenti.html"
                                    << QByteArray("<table");
        QTest::addRow("users rtf") << QStringList{"--document", "utenti"} << "utenti.rtf"
                                   << QByteArray("Nome utente");
    }
    void staffReports()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        ProgramFixture program;
        program.writeFirstRunData();
        const QString out = program.file(name);
        const Run run =
            genera(QStringList{"--db", program.file("db/esempio.fdb"), "--output", out} + options, true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
        const QByteArray bytes = readFile(out);
        // expected is searched anywhere in the file, not only at its start. The first 200 bytes
        // are printed on failure.
        QVERIFY2(bytes.contains(expected), bytes.left(200).constData());
        QVERIFY(bytes.size() > 1000);
    }

    // The user list, every person's password in it, is written readable by its owner only, in every format
    // and over an older file that others could read; the DPS and the letters as the umask says. (The list
    // used to be written 0644.)
    void passwordListOwnerOnly_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        for (const char* name : {"utenti.rtf", "utenti.html", "utenti.pdf"})
            QTest::addRow("%s", name) << QStringList{"--document", "utenti"} << name << 0600;
        QTest::addRow("letters") << QStringList{"--document", "lettere"} << "lettere.rtf" << 0644;
        QTest::addRow("dps") << QStringList{} << "dps.rtf" << 0644;
    }
    void passwordListOwnerOnly()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        QFETCH(int, mode);
        ProgramFixture program;
        program.writeFirstRunData();
        const QString out = program.file(name);
        // With umask 022, a file created with default permissions gets 0644, which is what the DPS
        // and letters rows expect. The scope guard restores the umask even when a QVERIFY returns
        // early.
        const mode_t previous = ::umask(022); // inherited by the tool
        const auto restore = qScopeGuard([&] { ::umask(previous); });
        for (const bool overOlderFile : {false, true}) {
            if (overOlderFile) {
                // Second pass: the file from the first pass is opened to others and cut to 10
                // bytes. The checks then prove that the tool resets the mode and writes a whole
                // new content rather than keeping the old file's mode.
                QVERIFY(::chmod(QFile::encodeName(out).constData(), 0644) == 0);
                QVERIFY(QFile::resize(out, 10));
            }
            const Run run =
                genera(QStringList{"--db", program.file("db/esempio.fdb"), "--output", out} + options, true);
            QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
            // Masking with 0777 keeps the permission bits and drops the file-type bits of st_mode.
            QCOMPARE(int(st.st_mode & 0777), mode);
            QVERIFY(st.st_size > 1000);
        }
    }

    // Nobody to appoint (an empty database, or a staff of titolari only) is a failure, as the window says:
    // exit code 1, the window's words on stderr, and no file, not even a temporary one, in any format. (The
    // tool used to write a page with nothing but "Pagina 1 di 1" and exit with 0.)
    void lettersForNobody_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<bool>("onlyTitolari");
        QTest::addColumn<QString>("name");
        QTest::addRow("empty database, pdf") << "db/privacydb.fdb" << false << "lettere.pdf";
        QTest::addRow("only titolari, pdf") << "db/esempio.fdb" << true << "lettere.pdf";
        QTest::addRow("only titolari, rtf") << "db/esempio.fdb" << true << "lettere.rtf";
        QTest::addRow("only titolari, html") << "db/esempio.fdb" << true << "lettere.html";
        QTest::addRow("authorisations, empty database")
            << "db/privacydb.fdb" << false << "autorizzazioni.pdf";
        QTest::addRow("authorisations, only titolari") << "db/esempio.fdb" << true << "autorizzazioni.html";
    }
    void lettersForNobody()
    {
        QFETCH(QString, db);
        QFETCH(bool, onlyTitolari);
        QFETCH(QString, name);
        ProgramFixture program;
        program.writeFirstRunData();
        if (onlyTitolari) {
            OpenDatabase database(program.file(db));
            db::Query update(&database.transaction);
            // Every person is given INCARICO_ID 50, the case the rows call "only titolari".
            update.setSql(QStringLiteral("update FIGURE set INCARICO_ID = 50"));
            update.execute();
            database.transaction.commit();
        }
        const QString folder = program.file(QStringLiteral("stampe"));
        // The output goes into a folder of its own that is empty at first, so any leftover file,
        // temporary ones included, shows up in entries().
        QVERIFY(QDir().mkpath(folder));
        const bool authorisations = name.startsWith(QLatin1String("autorizzazioni"));
        const Run run =
            genera({"--db", program.file(db), "--document", authorisations ? "autorizzazioni" : "lettere",
                    "--output", folder + '/' + name},
                   true, withoutRuntimeDir());
        QCOMPARE(run.exitCode, 1);
        // The letters' text is written with \r\n line ends, while stderr uses \n, so they are
        // turned into \n before the exact comparison.
        const QString why = authorisations ? Authorisations::nobodyText()
                                           : QString(StaffReports::noLettersText()).replace("\r\n", "\n");
        QCOMPARE(run.stderrText, "tutelio-genera: " + why + '\n');
        // Not even a temporary file may remain after the refusal.
        QCOMPARE(entries(folder), QStringList());
    }

    // Started by a service or a script, without a display and without XDG_RUNTIME_DIR, both executables
    // print nothing but their own messages: none when all goes well. (Qt's warning about the missing runtime
    // folder used to come first on stderr.)
    void stderrHoldsOurMessagesOnly_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("name");
        QTest::addRow("dps rtf") << QStringList{} << "dps.rtf";
        QTest::addRow("dps pdf") << QStringList{} << "dps.pdf";
        QTest::addRow("letters pdf") << QStringList{"--document", "lettere"} << "lettere.pdf";
        QTest::addRow("users html") << QStringList{"--document", "utenti"} << "utenti.html";
    }
    void stderrHoldsOurMessagesOnly()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        ProgramFixture program;
        program.writeFirstRunData();
        const Run run = genera(
            QStringList{"--db", program.file("db/esempio.fdb"), "--output", program.file(name)} + options,
            true, withoutRuntimeDir());
        QCOMPARE(run.exitCode, 0);
        // A successful run must print nothing at all on stderr.
        QCOMPARE(run.stderrText, QString());
        QVERIFY(QFileInfo(program.file(name)).size() > 1000);
        // an error: its message and nothing else
        const Run failed =
            genera(QStringList{"--db", program.file("manca.fdb"), "--output", program.file(name)} + options,
                   true, withoutRuntimeDir());
        QCOMPARE(failed.exitCode, 1);
        // A failing run prints exactly one line, its own, and nothing before or after it.
        QCOMPARE(failed.stderrText,
                 "tutelio-genera: Il database \"" + program.file("manca.fdb") + "\" non esiste.\n");
    }

    // SIGTERM, SIGINT or SIGHUP in the middle of writing end the tool at once, as they end any program, and
    // take the half-written temporary file with them: nothing is left in the output folder. (The engine
    // used to catch SIGTERM and SIGINT itself: the tool wrote on and left a whole file behind.)
    // The GDPR documents of the sample database in every format they are written in, told by the extension,
    // on a machine without a display.
    void gdprDocuments_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("expected");
        const QString operation = QStringLiteral("Gestione del personale: retribuzioni");
        // CSV files start with the UTF-8 byte order mark; ODT and ODS files start with "PK"
        // because they are zip archives.
        const QByteArray pk("PK"), pdf("%PDF-"), rtf("{\\rtf1"), html("<!DOCTYPE html>"), bom("\xEF\xBB\xBF");
        QTest::addRow("registro pdf") << "registro"
                                      << "registro.pdf" << pdf << operation;
        QTest::addRow("registro rtf") << "registro"
                                      << "registro.rtf" << rtf << operation;
        QTest::addRow("registro odt") << "registro"
                                      << "registro.odt" << pk << operation;
        QTest::addRow("registro html") << "registro"
                                       << "registro.html" << html << operation;
        QTest::addRow("registro ods") << "registro"
                                      << "registro.ods" << pk << operation;
        QTest::addRow("registro csv") << "registro"
                                      << "registro.csv" << bom << operation;
        QTest::addRow("registro, upper case") << "registro"
                                              << "REGISTRO.ODS" << pk << operation;
        const QString controller =
            QStringLiteral("Titolare del trattamento: Sartorelli Ferrandi Ricambi S.r.l.");
        QTest::addRow("violazioni pdf") << "violazioni"
                                        << "violazioni.pdf" << pdf << controller;
        QTest::addRow("violazioni rtf") << "violazioni"
                                        << "violazioni.rtf" << rtf << controller;
        QTest::addRow("violazioni odt") << "violazioni"
                                        << "violazioni.odt" << pk << controller;
        QTest::addRow("violazioni html") << "violazioni"
                                         << "violazioni.html" << html << controller;
        QTest::addRow("violazioni ods") << "violazioni"
                                        << "violazioni.ods" << pk << controller;
        // The breach CSV is checked on its header columns instead of the controller line.
        QTest::addRow("violazioni csv")
            << "violazioni"
            << "violazioni.csv" << bom << "Data della violazione;Data della scoperta;";
        const QString administrator = QStringLiteral("DESIGNAZIONE AD AMMINISTRATORE DI SISTEMA");
        QTest::addRow("autorizzazioni pdf") << "autorizzazioni"
                                            << "autorizzazioni.pdf" << pdf << administrator;
        QTest::addRow("autorizzazioni rtf") << "autorizzazioni"
                                            << "autorizzazioni.rtf" << rtf << administrator;
        QTest::addRow("autorizzazioni html")
            << "autorizzazioni"
            << "autorizzazioni.html" << QByteArray("<!DOCTYPE") << administrator;
    }
    void gdprDocuments()
    {
        QFETCH(QString, document);
        QFETCH(QString, name);
        QFETCH(QByteArray, signature);
        QFETCH(QString, expected);
        ProgramFixture program;
        const QString out = program.file(name);
        const Run run =
            genera({"--db", program.file("db/esempio.fdb"), "--document", document, "--output", out}, true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
        QVERIFY(run.stderrText.isEmpty());
        QVERIFY(readFile(out).startsWith(signature));
        const QString text = readableText(out);
        // Empty text from a PDF means pdftotext is missing; every other format goes on to the
        // check.
        if (text.isEmpty() && name.endsWith(QLatin1String(".pdf")))
            QSKIP("pdftotext is not installed");
        // a PDF's text breaks lines where the cell wraps them
        QVERIFY2(text.simplified().contains(expected), qPrintable(text.left(1500)));
    }

    // A text that looks like a formula, typed into a processing operation, stays text in the CSV and in the
    // ODS, from the database to the file.
    void formulaStaysText()
    {
        ProgramFixture program;
        const QString database = program.file("db/esempio.fdb");
        // Three values that spreadsheet programs could treat as formulas, starting with '=', '@'
        // and '+', are committed before the tool runs.
        execute(database,
                "insert into TRATTAMENTO (PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, STRUTTURA_ID, "
                "STRUMENTI, CONCORRENTI_ID) values (1, '=HYPERLINK(\"http://esempio.invalid\";\"clic\")', "
                "'@SOMMA(1;2)', 2, 201, '+39 0422 000000', 201)");
        for (const char* name : {"registro.csv", "registro.ods"})
            QVERIFY2(genera({"--db", database, "--document", "registro", "--output",
                             program.file(QString::fromLatin1(name))},
                            true)
                             .exitCode == 0,
                     name);

        const QString csv = QString::fromUtf8(readFile(program.file("registro.csv")));
        // In the CSV the value is quoted, its inner quotes doubled and an apostrophe put before
        // it. The cell then continues on a new line with the structure.
        QVERIFY2(csv.contains(
                     QStringLiteral("\"'=HYPERLINK(\"\"http://esempio.invalid\"\";\"\"clic\"\")\nStruttura")),
                 qPrintable(csv.right(800)));
        // This value is quoted as well, since it holds ';', the separator, and it also gets the
        // apostrophe.
        QVERIFY(csv.contains(QStringLiteral(";\"'@SOMMA(1;2)\";")));

        const OdfPackageReader::Package ods = OdfPackageReader::read(readFile(program.file("registro.ods")));
        QVERIFY2(ods.error.isEmpty(), qPrintable(ods.error));
        int found = 0;
        for (const OdfPackageReader::Element* cell : ods.content.all(QStringLiteral("table:table-cell"))) {
            // No cell may carry a formula attribute, whatever its text.
            QVERIFY(cell->attribute(QStringLiteral("table:formula")).isEmpty());
            if (cell->text.startsWith(QLatin1String("=HYPERLINK(\"http://esempio.invalid\";\"clic\")")) ||
                cell->text == QLatin1String("@SOMMA(1;2)")) {
                QCOMPARE(cell->attribute(QStringLiteral("office:value-type")), QStringLiteral("string"));
                ++found;
            }
        }
        // Exactly the two inserted values must be found as string cells.
        QCOMPARE(found, 2);
    }

    // LibreOffice, where installed, opens the register's ODT and finds every processing operation in it.
    void libreOfficeReadsTheRegister()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        ProgramFixture program;
        const QString out = program.file("registro.odt");
        QCOMPARE(
            genera({"--db", program.file("db/esempio.fdb"), "--document", "registro", "--output", out}, true)
                .exitCode,
            0);
        QProcess convert;
        convert.start(soffice,
                      {"-env:UserInstallation=file://" + program.file("lo-profile"), "--headless",
                       "--convert-to", "txt:Text (encoded):UTF8", "--outdir", program.file("txt"), out});
        QVERIFY(convert.waitForFinished(240000));
        // Whitespace is collapsed on both sides of the comparison, so line breaks made by the
        // conversion do not matter.
        const QString text = QString::fromUtf8(readFile(program.file("txt/registro.txt"))).simplified();
        const QList<db::Row> operations =
            committedRows(program.file("db/esempio.fdb"), "select FINALITA from TRATTAMENTO order by ID");
        QVERIFY(!operations.isEmpty());
        for (const db::Row& row : operations)
            QVERIFY2(text.contains(row[0].toString().simplified()), qPrintable(row[0].toString()));
    }

    // A file of the earlier schema is read as it is: the new items "da compilare", no breach, file unchanged.
    void gdprDocumentsOfAnEarlierFile()
    {
        TempDatabase legacy(ProgramFixture::legacyScriptWithAnOperation());
        // Counts every column of every table, system tables included. An unchanged count after
        // both runs means no schema update took place.
        const QString columns = QStringLiteral("select count(*) from RDB$RELATION_FIELDS");
        const int before = committedRows(legacy.path, columns)[0][0].toInt();
        const QString registro = legacy.dir.filePath("registro.html");
        const QString violazioni = legacy.dir.filePath("violazioni.html");
        const Run first = genera({"--db", legacy.path, "--document", "registro", "--output", registro}, true);
        QVERIFY2(first.exitCode == 0, qPrintable(first.stderrText));
        const Run second =
            genera({"--db", legacy.path, "--document", "violazioni", "--output", violazioni}, true);
        QVERIFY2(second.exitCode == 0, qPrintable(second.stderrText));
        const QString text = QString::fromUtf8(readFile(registro));
        QVERIFY(text.contains("<td>Protocollo<br>Struttura di riferimento: Segreteria</td>"));
        // The GDPR items that the older schema lacks show up marked "da compilare".
        QVERIFY(text.contains("<td><strong class=\"da-compilare\">da compilare</strong></td>"));
        // The older schema has no breaches to list, so the breach register holds only its
        // empty-list note.
        QVERIFY(readFile(violazioni).contains("<p><em>Nessuna voce.</em></p>"));
        QCOMPARE(committedRows(legacy.path, columns)[0][0].toInt(), before); // no schema update
    }

    void signalWhileWritingLeavesNoFile_data()
    {
        QTest::addColumn<int>("number");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGINT") << SIGINT;
        QTest::addRow("SIGHUP") << SIGHUP;
    }
    void signalWhileWritingLeavesNoFile()
    {
        QFETCH(int, number);
        ProgramFixture program;
        program.writeFirstRunData();
        // Letters enough for the PDF to take seconds to write.
        addPersons(program.file("db/esempio.fdb"), 100);
        // readlink gives absolute targets, so the folder is made absolute to serve as a matching
        // prefix.
        const QString folder = QFileInfo(program.file("stampe")).absoluteFilePath();
        QVERIFY(QDir().mkpath(folder));

        // This local QProcess hides the helper genera() for the rest of the slot.
        QProcess genera;
        genera.start(QStringLiteral(TUTELIO_GENERA), {"--db", program.file("db/esempio.fdb"), "--output",
                                                      folder + "/lettere.pdf", "--document", "lettere"});
        QVERIFY(genera.waitForStarted());
        // The write has begun once the tool holds a file of the output folder open: a temporary one, named
        // or (where the file system allows) still without a name.
        QTRY_VERIFY_WITH_TIMEOUT(
            writesInto(genera.processId(), folder) || genera.state() == QProcess::NotRunning, 240000);
        QVERIFY2(genera.state() == QProcess::Running, "the tool ended before its write could be interrupted");
        // kill() returns 0 when the signal was delivered to the process.
        QCOMPARE(::kill(pid_t(genera.processId()), number), 0);
        QVERIFY(genera.waitForFinished(10000));
        // The signal must end the process abnormally, and exitCode() is expected to hold the
        // signal's number.
        QCOMPARE(genera.exitStatus(), QProcess::CrashExit);
        QCOMPARE(genera.exitCode(), number);
        // The folder must be empty: no finished file and no temporary file.
        QCOMPARE(entries(folder), QStringList());
    }
};

// Starts the tests with a QCoreApplication, since they drive the tool only through processes and
// files.
QTEST_GUILESS_MAIN(TestGenera)
#include "TestGenera.moc"
