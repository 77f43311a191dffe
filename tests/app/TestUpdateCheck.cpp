/*
 * Exercises the update check from version parsing up to a whole run against a local HTTP server.
 * `FileServer` serves a temporary folder on the loopback address, and its public sets make chosen
 * paths stall, lose their Content-Length or redirect. Each `check` row writes a descriptor, its
 * signature and installer variants into that folder, stores the [Update] settings, runs
 * `CheckUpdateExecute` and then compares four results: the message box texts, the one warning
 * logged, the marker file the installer writes, and whether the window is still visible. `init`
 * deletes the settings file and the message history before every row, so no row sees another's
 * state. The later tests drive `Downloader` alone for redirects, the progress window's cancel
 * button and its language file.
 */
#include "app/Downloader.h"
#include "app/UpdateCheck.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/ItalianLocale.h"
#include "core/MessageBox.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"
#include "support/MinisignSigner.h"
#include "support/WhenModal.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <utime.h>

using core::MessageBox;

namespace {

// Expected message box texts; `check` compares them character for character against
// `MessageBox::history`, so they must match the program's wording exactly.
const QString NoUpdate =
    QStringLiteral("Non ci sono nuovi aggiornamenti, oppure non è stato possibile contattare il server.");
const QString Question = QStringLiteral("E' disponibile una nuova versione, installarla adesso?");
const QString FileRefused = QStringLiteral(
    "Il file \"setup.sh\" scaricato per l'aggiornamento non ha superato il controllo della firma del "
    "produttore ed è stato cancellato: potrebbe essere stato alterato. L'aggiornamento non è stato "
    "installato.");
const QString DescriptorRefused = QStringLiteral(
    "Il descrittore dell'aggiornamento \"dpssetup.inf\" non ha superato il controllo della firma del "
    "produttore "
    "ed è stato cancellato: potrebbe essere stato alterato. L'aggiornamento non è stato installato.");
const QString DescriptorMismatch = QStringLiteral(
    "La versione o l'elenco dei file del descrittore dell'aggiornamento \"dpssetup.inf\" non corrispondono a "
    "quelli firmati dal produttore: l'aggiornamento è stato rifiutato.");
// The trusted comment of a descriptor offering 1.2.2.1 with setup.sh, and of setup.sh in that release.
const QString Signed = QStringLiteral("tutelio-update version=1.2.2.1 files=setup.sh");
// A file's signature names one file with `file=`, while the descriptor's lists them with `files=`;
// the rows that change either comment expect a refusal.
const QByteArray SignedFile = "tutelio-update version=1.2.2.1 file=setup.sh";

// A small HTTP server on 127.0.0.1 that answers GET with the files of its folder. Paths in `stalled` get a
// connection that never answers; paths in `withoutLength` are sent without a Content-Length.
class FileServer : public QObject
{
public:
    // Each accepted socket is parented to the server so it goes away with it, and each is answered
    // from its own `readyRead`.
    FileServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One `newConnection` signal may stand for several queued connections, so the loop
            // drains them all.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                // A request can arrive in pieces; `answer` keeps the bytes received so far until
                // the headers are complete.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
        // Listening without a port takes any free one, which `base` reads back; the test aborts if
        // even that fails.
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("no local server");
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // With an empty name this gives the served root, which `check` uses to create the `nolength`
    // and `stall` subfolders.
    QString path(const QString& name) const { return m_root.filePath(name); }
    // Overwrites any earlier file of that name; a failed open or short write aborts the whole test
    // run.
    void put(const QString& name, const QByteArray& data)
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write the served file");
    }

    // Keys are request targets exactly as sent, with a leading slash and no host, for example
    // "/stall/setup.sh".
    QSet<QString> stalled;
    QSet<QString> withoutLength;
    // Maps a request target to the Location header of a 302 answer.
    QHash<QString, QString> redirects;
    // Every parsed target in arrival order, stalled ones included.
    QStringList requested;

private:
    // Answers only once the blank line ending the headers has arrived; any request body is
    // ignored.
    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line reads like "GET /setup.sh HTTP/1.1", so word 1 is the target; a line
        // with fewer words gives an empty target.
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QString target = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
        requested << target;
        // A stalled path gets no answer and its connection stays open, so only the client's stall
        // timeout or a cancel ends the transfer.
        if (stalled.contains(target))
            return;
        // The redirect carries an empty body and closes the connection, so the client has nothing
        // to read but the Location.
        if (redirects.contains(target)) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirects[target].toUtf8() +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // The target is appended to the root path; a target containing ".." is refused below, so
        // it cannot reach outside the served folder.
        QFile file(m_root.path() + target);
        QByteArray response;
        if (!target.contains(QLatin1String("..")) && file.open(QIODevice::ReadOnly)) {
            const QByteArray body = file.readAll();
            // With `Connection: close` and the disconnect below, the end of the connection marks
            // the end of the body, which is how the `withoutLength` paths reach the client with no
            // announced size.
            response = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
            if (!withoutLength.contains(target))
                response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            response += "\r\n" + body;
        } else {
            // A missing file answers 404, which the rows for missing signatures and a missing
            // descriptor expect to find in the log.
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QTemporaryDir m_root;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// Returns an empty array for a file that does not exist, so callers can check "not written" and
// "empty" with one comparison.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 34-byte shell script that writes its first argument, unchanged, into the file named by its
// second. `check` passes it "a b $HOME" and the marker path, then reads the marker back; its size
// fills in {size} (34) and {smaller} (33).
const QByteArray Installer = "#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\n";

} // namespace

// `m_program` stands in for the program folder; `m_work` holds the marker files and download
// targets of every test.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program;
    // Markers live here, outside the served folder, so the installer writes them where the test
    // can read them back.
    QTemporaryDir m_work;
    // Numbers the marker file of each `check` row so no row sees a marker left by another.
    int m_case = 0;

    // Writes into the [Update] section of the settings file at its default path, which `init`
    // deletes before every row.
    void setSetting(const QString& key, const QString& value)
    {
        core::SettingsFile().writeString(QStringLiteral("Update"), key, value);
    }

    // Texts of every message box shown since `init` cleared the history, in the order they were
    // shown.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const MessageBox::Shown& shown : MessageBox::history())
            texts << shown.text;
        return texts;
    }

    // Names of the subfolders under the download root; `check` compares the lists from before and
    // after a run to find the folder it created.
    static QStringList checkFolders()
    {
        return QDir(UpdateCheck::downloadRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    // Qt's test mode moves the standard locations, the cache among them, to test folders, so
    // downloads and cleanup never touch the user's real cache.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // As the program does: sizes in the messages are written the Italian way.
        core::ItalianLocale::install();
        core::ProgramFolder::setOverride(m_program.path() + QLatin1Char('/'), QStringLiteral("tutelio"));
    }
    // QTest calls this before every test function and every data row, so settings and messages
    // never carry over from one row to the next.
    void init()
    {
        QFile::remove(core::SettingsFile::defaultPath());
        MessageBox::clearHistory();
    }

    // Traced rows: "1.2" fills the missing components with the last one, giving 1,2,2,2; an empty
    // component reads as 0; and 65537 keeps only 16 bits, so 65537 − 65536 = 1.
    void parseVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("components");
        QTest::addRow("four components") << "1.2.2.0" << QList<int>{1, 2, 2, 0};
        QTest::addRow("commas") << "1,2,2,1" << QList<int>{1, 2, 2, 1};
        QTest::addRow("two components repeat the last") << "1.2" << QList<int>{1, 2, 2, 2};
        QTest::addRow("one component") << "3" << QList<int>{3, 3, 3, 3};
        QTest::addRow("empty") << "" << QList<int>{0, 0, 0, 0};
        QTest::addRow("empty components") << "1..2.3" << QList<int>{1, 0, 2, 3};
        QTest::addRow("16 bits wrap around") << "65537.2.3.4" << QList<int>{1, 2, 3, 4};
    }
    // The parsed version is indexed 0 to 3 as four components.
    void parseVersion()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, components);
        const UpdateCheck::Version version = UpdateCheck::ParseVersion(text);
        QCOMPARE((QList<int>{version[0], version[1], version[2], version[3]}), components);
    }

    // With dots present, "1.2,3.4" splits into "1", "2,3" and "4", so "2,3" is the piece reported
    // as not an integer.
    void parseVersionRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addRow("letters") << "1.x.0.0"
                                 << "'x' non è un valore intero valido";
        QTest::addRow("mixed separators") << "1.2,3.4"
                                          << "'2,3' non è un valore intero valido";
    }
    // Only a `core::Error` is caught here; returning without a throw fails the row with
    // "accepted".
    void parseVersionRejects()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            UpdateCheck::ParseVersion(text);
            QFAIL("accepted");
        } catch (const core::Error& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // [Update] TimeoutSeconds: 1 to 600 seconds as written, above that 600, anything else the default; a
    // value not taken as written is logged with the one taken. (2147483 or more used to overflow the network
    // layer's millisecond timer into a negative interval, and 0 or -5 became 30 without a word.)
    void stallTimeout_data()
    {
        // Traced rows: "601" becomes 600 and is logged, while "99999999999999999999" does not fit
        // in 64 bits, so it gets the default of 30 and is logged. An empty value also gets 30 but
        // logs nothing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("logged");
        QTest::addRow("lower bound") << "1" << 1 << false;
        QTest::addRow("within") << "45" << 45 << false;
        QTest::addRow("upper bound") << "600" << 600 << false;
        QTest::addRow("not set") << "" << 30 << false;
        QTest::addRow("above the bound") << "601" << 600 << true;
        QTest::addRow("timer overflow") << "2147483" << 600 << true;
        QTest::addRow("beyond 64 bits") << "99999999999999999999" << 30 << true;
        QTest::addRow("zero") << "0" << 30 << true;
        QTest::addRow("negative") << "-5" << 30 << true;
        QTest::addRow("no number") << "trenta" << 30 << true;
    }
    void stallTimeout()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QFETCH(bool, logged);
        setSetting(QStringLiteral("TimeoutSeconds"), text);
        // The text is escaped because it is matched as a literal; %1 is the value as written and
        // %2 the number of seconds taken.
        const QRegularExpression line(
            QStringLiteral("^Controllo degli aggiornamenti: TimeoutSeconds=%1 della sezione \\[Update\\] non è un "
                           "numero di secondi da 1 a 600; si attendono %2 secondi\\.$")
                .arg(QRegularExpression::escape(text))
                .arg(seconds));
        // Each `ignoreMessage` must be matched by exactly one warning, so a missing second warning
        // fails the row as well.
        if (logged) {
            // once as the check reads its settings, once for the direct call below
            QTest::ignoreMessage(QtWarningMsg, line);
            QTest::ignoreMessage(QtWarningMsg, line);
        } else {
            // Any non-empty warning fails the rows whose value is taken as written.
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        }
        // Constructing the check makes it read [Update] TimeoutSeconds, which gives the first of
        // the two warnings.
        const UpdateCheck check(nullptr);
        QCOMPARE(UpdateCheck::stallTimeoutSeconds(text), seconds);
    }

    void isNewer_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("newer");
        QTest::addRow("last component") << "1.2.2.1" << true;
        QTest::addRow("third component") << "1.2.3.0" << true;
        QTest::addRow("second component, later ones lower") << "1.3.0.0" << true;
        QTest::addRow("first component") << "2.0.2.0" << true;
        QTest::addRow("equal") << "1.2.2.0" << false;
        QTest::addRow("older") << "1.2.1.9" << false;
        QTest::addRow("older first component") << "0.9.9.9" << false;
    }
    void isNewer()
    {
        QFETCH(QString, offered);
        QFETCH(bool, newer);
        QCOMPARE(
            UpdateCheck::isNewer(UpdateCheck::ParseVersion(offered), UpdateCheck::ParseVersion("1.2.2.0")),
            newer);
    }

    // The rows show how a name is taken: it starts at the last slash-separated segment containing
    // a dot and runs to the end. So "/a/b.c/d/e" gives "b.c/d/e", a URL with no dot in its path
    // falls back to the host, and "nohost" gives "". Each of these fails `isPlainFileName`.
    void urlFileName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::addRow("file") << "https://h.it/tutelio/update/setup.exe"
                              << "setup.exe" << true;
        QTest::addRow("last segment without dot") << "https://h.it/a/b.c/d/e"
                                                  << "b.c/d/e" << false;
        QTest::addRow("dot dot") << "https://h.it/update/.."
                                 << ".." << false;
        QTest::addRow("dot") << "https://h.it/update/."
                             << "." << false;
        QTest::addRow("no dot but the host") << "https://h.it/x"
                                             << "h.it/x" << false;
        QTest::addRow("nothing") << "nohost"
                                 << "" << false;
    }
    void urlFileName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(UpdateCheck::UrlFileName(url), name);
        QCOMPARE(UpdateCheck::isPlainFileName(name), plain);
    }

    // HTTPS is allowed to any host, plain HTTP only to loopback names, and other schemes such as
    // ftp or file are refused.
    void allowedUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("https") << "https://www.norvallo.it/tutelio/update/dpssetup.inf" << true;
        QTest::addRow("http to another host")
            << "http://www.norvallo.it/tutelio/update/dpssetup.inf" << false;
        QTest::addRow("http to loopback") << "http://127.0.0.1:8000/dpssetup.inf" << true;
        QTest::addRow("http to localhost") << "http://localhost/dpssetup.inf" << true;
        QTest::addRow("ftp") << "ftp://www.norvallo.it/dpssetup.inf" << false;
        QTest::addRow("file") << "file:///etc/passwd" << false;
    }
    void allowedUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(Downloader::isAllowedUrl(QUrl(url)), allowed);
    }

    // The whole check against a local server: descriptor and its signature, question, downloads,
    // signatures, action, and the reason written to the log.
    void check_data()
    {
        // Column order for every row: descriptor, signed comment, how the descriptor is signed,
        // how setup.sh is signed, whether the user declines, expected messages, log pattern,
        // whether the installer ran, and whether the window closed.
        QTest::addColumn<QString>("descriptor"); // {base} is the server, {marker} the marker file
        QTest::addColumn<QString>("comment");    // the trusted comment of the descriptor's signature
        QTest::addColumn<QString>("descriptorSigning");
        QTest::addColumn<QString>("signature"); // how setup.sh is signed
        QTest::addColumn<bool>("declines");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("log"); // the warning logged, empty for none
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("closed");

        // {base} and {size} are filled in by `check`, so the file entry points at this row's
        // server and announces the installer's real 34 bytes.
        const QString files =
            QStringLiteral("[files]\ncount=1\n[file1]\nurl={base}/setup.sh\nfilesize={size}\n");
        // The quoted argument holds a space and $HOME so that the marker shows whether it was
        // split or expanded.
        const QString run = QStringLiteral("[action]\nrunafter=setup.sh \"a b $HOME\" {marker}\n"
                                           "[application]\nappupdate=1\n");
        const QString newer = QStringLiteral("[update]\nnewversion=1.2.2.1\n");
        const QString offer = newer + files + run;
        // The message lists used most: `asked` is a run that reaches the question and shows
        // nothing after it; `failed` adds the "no update" message after the question.
        const QStringList asked{Question};
        const QStringList failed{Question, NoUpdate};
        const QStringList fileRefused{Question, FileRefused};
        const QStringList descriptorRefused{DescriptorRefused};
        const QStringList mismatch{DescriptorMismatch};

        QTest::addRow("newer") << offer << Signed << "ED"
                               << "ED" << false << asked << "" << true << false;
        QTest::addRow("comma version") << "[update]\nnewversion=1,2,2,1\n" + files + run << Signed << "ED"
                                       << "ED" << false << asked << "" << true << false;
        // The only row in which the window is expected to close.
        QTest::addRow("silent restart") << offer + "silentrestart=1\n"
                                        << Signed << "ED"
                                        << "ED" << false << asked << "" << true << true;

        // The descriptor is read only once its signature holds, and the version compared is the signed one.
        QTest::addRow("descriptor unsigned")
            << offer << Signed << "missing"
            << "ED" << false << descriptorRefused << "firma assente.*404" << false << false;
        // The other key carries the same key id, so only the signature itself fails to verify.
        QTest::addRow("descriptor signed by another key")
            << offer << Signed << "otherKey"
            << "ED" << false << descriptorRefused << "la firma non corrisponde" << false << false;
        // Signed in the "Ed" form instead of "ED", which is refused with its own reason.
        QTest::addRow("descriptor in the legacy Ed form")
            << offer << Signed << "Ed"
            << "ED" << false << descriptorRefused << "forma \"Ed\"" << false << false;
        QTest::addRow("older signed descriptor with a newer version edited in")
            << offer << Signed << "edited"
            << "ED" << false << descriptorRefused << "la firma non corrisponde" << false << false;
        // The signature covers "--check" in place of the quoted argument, so an edited command
        // line fails verification.
        QTest::addRow("runafter's arguments edited")
            << offer << Signed << "runafterEdited"
            << "ED" << false << descriptorRefused << "la firma non corrisponde" << false << false;
        // The signature verifies but its comment names another version, which gives the mismatch
        // message instead of the refusal message.
        QTest::addRow("signed version differs from the text")
            << offer << "tutelio-update version=1.2.2.2 files=setup.sh"
            << "ED"
            << "ED" << false << mismatch << "versione 1.2.2.1 nel testo" << false << false;
        QTest::addRow("signed file list differs from the text")
            << offer << "tutelio-update version=1.2.2.1 files=setup.sh,other.sh"
            << "ED"
            << "ED" << false << mismatch << "file setup.sh nel testo" << false << false;
        // A comment in another format, here timestamp and file fields, also counts as a mismatch.
        QTest::addRow("trusted comment not ours")
            << offer << "timestamp:1700000000\tfile:dpssetup.inf\thashed"
            << "ED"
            << "ED" << false << mismatch << "commento fidato non nel formato" << false << false;
        // 17 entries exceed the cap of 16, so the run stops before asking.
        QTest::addRow("more files than the cap")
            << newer + "[files]\ncount=17\n[file1]\nurl={base}/setup.sh\n" + run << Signed << "ED"
            << "ED" << false
            << QStringList{"Il descrittore dell'aggiornamento elenca 17 file, più dei 16 ammessi: "
                           "l'aggiornamento è stato rifiutato."}
            << "count=17" << false << false;
        // Only file1 has a url. The other fifteen entries are skipped, so the signed list
        // "setup.sh" still matches and the run installs.
        QTest::addRow("as many files as the cap")
            << newer + "[files]\ncount=16\n[file1]\nurl={base}/setup.sh\n" + run << Signed << "ED"
            << "ED" << false << asked << "" << true << false;
        // 70000 extra bytes push the descriptor past the 65.536-byte limit, which the Italian
        // locale prints with a dot; the run fails before the question is asked.
        QTest::addRow("descriptor larger than the cap")
            << offer + QString(70000, QLatin1Char(';')) << Signed << "ED"
            << "ED" << false
            << QStringList{"Il file \"dpssetup.inf\" è più grande dei 65.536 byte attesi: lo scaricamento è "
                           "stato interrotto e l'aggiornamento non è stato installato."}
            << "descrittore da http://127.0.0.1" << false << false;

        // Every downloaded file must carry the maker's signature for this very file and release.
        QTest::addRow("tampered installer")
            << offer << Signed << "ED"
            << "tampered" << false << fileRefused << "setup.sh: la firma non corrisponde" << false << false;
        // The file signatures are checked in the same way as the descriptor's: each row below
        // changes one thing about setup.sh or its signature.
        QTest::addRow("installer in the legacy Ed form")
            << offer << Signed << "ED"
            << "Ed" << false << fileRefused << "forma \"Ed\"" << false << false;
        QTest::addRow("installer signature missing")
            << offer << Signed << "ED"
            << "missing" << false << fileRefused << "firma assente.*404" << false << false;
        QTest::addRow("installer signed by another key")
            << offer << Signed << "ED"
            << "otherKey" << false << fileRefused << "la firma non corrisponde" << false << false;
        // Flipping one bit of the key id makes the signature name a key other than the configured
        // one.
        QTest::addRow("installer signed under another key id")
            << offer << Signed << "ED"
            << "otherKeyId" << false << fileRefused << "un'altra chiave" << false << false;
        QTest::addRow("installer signature garbled")
            << offer << Signed << "ED"
            << "garbage" << false << fileRefused << "non ben formato" << false << false;
        QTest::addRow("older signed installer under the current descriptor")
            << offer << Signed << "ED"
            << "older" << false << fileRefused << "non è di questo file" << false << false;
        QTest::addRow("installer signed as another file")
            << offer << Signed << "ED"
            << "otherName" << false << fileRefused << "non è di questo file" << false << false;

        // 33 is the {smaller} size announced by the next two rows, one byte less than the 34 the
        // server sends.
        const QString tooLarge =
            QStringLiteral("Il file \"setup.sh\" è più grande dei 33 byte attesi: lo scaricamento è stato "
                           "interrotto e l'aggiornamento non è stato installato.");
        // The server's Content-Length of 34 exceeds the announced 33, so the download stops at the
        // headers.
        QTest::addRow("larger than announced")
            << newer + "[files]\ncount=1\n[file1]\nurl={base}/setup.sh\nfilesize={smaller}\n" + run << Signed
            << "ED"
            << "ED" << false << QStringList{Question, tooLarge} << "il server annuncia 34 byte" << false
            << false;
        // With no length sent, the limit is noticed only once more than 33 bytes have arrived.
        QTest::addRow("larger than announced, no length sent")
            << newer + "[files]\ncount=1\n[file1]\nurl={base}/nolength/setup.sh\nfilesize={smaller}\n" + run
            << Signed << "ED"
            << "ED" << false << QStringList{Question, tooLarge} << "ricevuti più di 33 byte" << false
            << false;
        // The signed list names "..", so the comparison with the signature passes and the file
        // name rule alone refuses the entry.
        QTest::addRow("url ending in dot dot")
            << newer + "[files]\ncount=1\n[file1]\nurl={base}/setup.sh/..\n" + run
            << "tutelio-update version=1.2.2.1 files=.."
            << "ED"
            << "ED" << false
            << QStringList{"Il descrittore dell'aggiornamento indica un nome di file non ammesso (\"..\"): "
                           "l'aggiornamento è stato rifiutato."}
            << "\\[file1\\] url=" << false << false;
        // Plain HTTP to a host that is not loopback is refused after the question and before
        // anything is downloaded.
        QTest::addRow("installer on plain http elsewhere")
            << newer + "[files]\ncount=1\n[file1]\nurl=http://192.0.2.1/setup.sh\n" + run << Signed << "ED"
            << "ED" << false
            << QStringList{Question,
                           "L'indirizzo da cui scaricare \"setup.sh\" non è ammesso (si scarica solo "
                           "con https): l'aggiornamento è stato rifiutato."}
            << "file dell'aggiornamento da http://192.0.2.1/setup.sh" << false << false;
        // A runafter path that leaves the download folder is refused and nothing is started, so no
        // marker is written.
        QTest::addRow("runafter outside the folder")
            << newer + files + "[action]\nrunafter=../setup.sh x {marker}\n[application]\nappupdate=1\n"
            << Signed << "ED"
            << "ED" << false
            << QStringList{Question, "Il descrittore dell'aggiornamento indica un programma da avviare non "
                                     "ammesso (\"../setup.sh\"): non è stato avviato nulla."}
            << "runafter=../setup.sh" << false << false;
        // other.sh is on the server with a valid signature but is not listed in the descriptor, so
        // it is never downloaded and may not be run.
        QTest::addRow("runafter not downloaded")
            << newer + files + "[action]\nrunafter=other.sh x {marker}\n[application]\nappupdate=1\n"
            << Signed << "ED"
            << "ED" << false
            << QStringList{Question, "Il programma da avviare indicato dal descrittore dell'aggiornamento "
                                     "(\"other.sh\") non è tra i file scaricati e verificati: non è stato "
                                     "avviato nulla."}
            << "runafter=other.sh" << false << false;

        // The user answers No, so nothing is downloaded and nothing is logged.
        QTest::addRow("declined") << offer << Signed << "ED"
                                  << "ED" << true << asked << "" << false << false;
        // Zero files are signed as an empty list; the run asks, then reports no update and logs
        // count=0.
        QTest::addRow("count 0") << newer + "[files]\ncount=0\n" + run
                                 << "tutelio-update version=1.2.2.1 files="
                                 << "ED"
                                 << "ED" << false << failed << "count=0" << false << false;
        // file1 has an empty url and file2 has no section, so both are skipped; the descriptor's
        // msg is shown in place of the "no update" message, with no log.
        QTest::addRow("count 2, both skipped")
            << newer + "[files]\ncount=2\n[file1]\nurl=\n[action]\nmsg=Niente da fare\n"
            << "tutelio-update version=1.2.2.1 files="
            << "ED"
            << "ED" << false << QStringList{Question, "Niente da fare"} << "" << false << false;
        // The files are downloaded and verified, but with appupdate=0 nothing is run and only msg
        // is shown.
        QTest::addRow("appupdate 0 with msg")
            << newer + files +
                   "[action]\nrunafter=setup.sh x {marker}\nmsg=Aggiornamento scaricato\n"
                   "[application]\nappupdate=0\n"
            << Signed << "ED"
            << "ED" << false << QStringList{Question, "Aggiornamento scaricato"} << "" << false << false;
        // "0x1" is read as 1, so the installer runs.
        QTest::addRow("hexadecimal flag")
            << QString(offer).replace("appupdate=1", "appupdate=0x1") << Signed << "ED"
            << "ED" << false << asked << "" << true << false;
        // A version that is not newer shows only "no update": no question and no log.
        QTest::addRow("equal version") << "[update]\nnewversion=1.2.2.0\n" + files + run
                                       << "tutelio-update version=1.2.2.0 files=setup.sh"
                                       << "ED"
                                       << "ED" << false << QStringList{NoUpdate} << "" << false << false;
        // With no [update] section the offered version is 0, which is never newer.
        QTest::addRow("no update section") << files + run << "tutelio-update version=0 files=setup.sh"
                                           << "ED"
                                           << "ED" << false << QStringList{NoUpdate} << "" << false << false;
        // An empty descriptor means `check` writes no files, so the server answers 404.
        QTest::addRow("descriptor missing")
            << QString() << Signed << "ED"
            << "ED" << false << QStringList{NoUpdate} << "descrittore da .*404" << false << false;
        // "stall" makes `check` stall the descriptor's path; with TimeoutSeconds=1 the request
        // gives up quickly.
        QTest::addRow("server does not answer")
            << "stall" << Signed << "ED"
            << "ED" << false << QStringList{NoUpdate} << "descrittore da " << false << false;
        // The installer's path stalls after the question, so the run reports no update.
        QTest::addRow("installer download stalls")
            << newer + "[files]\ncount=1\n[file1]\nurl={base}/stall/setup.sh\n" + run << Signed << "ED"
            << "ED" << false << failed << "file dell'aggiornamento da .*/stall/setup.sh" << false << false;
        // The parse error's own text, ending in a period, is the only message shown, and nothing
        // is logged.
        QTest::addRow("not an integer")
            << "[update]\nnewversion=1.2.z.1\n" + files + run << Signed << "ED"
            << "ED" << false << QStringList{"'z' non è un valore intero valido."} << "" << false << false;
    }
    // Runs one row of `check_data` from start to finish and checks every outcome the row lists.
    void check()
    {
        QFETCH(QString, descriptor);
        QFETCH(QString, comment);
        QFETCH(QString, descriptorSigning);
        QFETCH(QString, signature);
        QFETCH(bool, declines);
        QFETCH(QStringList, messages);
        QFETCH(QString, log);
        QFETCH(bool, installed);
        QFETCH(bool, closed);

        // A new server and a new signing key for every row; the public key is stored after `init`
        // has deleted the settings file.
        FileServer server;
        MinisignSigner signer;
        setSetting(QStringLiteral("PublicKey"), signer.publicKeyLine());
        setSetting(QStringLiteral("DescriptorUrl"), server.base() + QStringLiteral("/dpssetup.inf"));
        // One second keeps the stalled rows short; the 20-second bound below relies on it.
        setSetting(QStringLiteral("TimeoutSeconds"), QStringLiteral("1"));

        // The subfolders and their special paths exist in every row, so a descriptor can point at
        // them whenever it needs to.
        QDir(server.path(QString())).mkpath(QStringLiteral("nolength"));
        QDir(server.path(QString())).mkpath(QStringLiteral("stall"));
        server.withoutLength << QStringLiteral("/nolength/setup.sh");
        server.stalled << QStringLiteral("/stall/setup.sh");
        // This sentinel stalls the descriptor itself and leaves a short placeholder body in its
        // place.
        if (descriptor == QLatin1String("stall")) {
            server.stalled << QStringLiteral("/dpssetup.inf");
            descriptor = QStringLiteral("[update]\nnewversion=9\n");
        }

        // A marker path unique to this row, removed in case an earlier run left it behind.
        const QString marker = m_work.filePath(QStringLiteral("marker-%1").arg(++m_case));
        QFile::remove(marker);
        // {size} becomes 34 and {smaller} 33, the installer's size and one byte less.
        descriptor.replace(QLatin1String("{base}"), server.base())
            .replace(QLatin1String("{marker}"), marker)
            .replace(QLatin1String("{size}"), QString::number(Installer.size()))
            .replace(QLatin1String("{smaller}"), QString::number(Installer.size() - 1));
        // With an empty descriptor nothing is served, so the request gets a 404.
        if (!descriptor.isEmpty()) {
            const QByteArray served = descriptor.toUtf8();
            QByteArray signedText = served;
            QByteArray signedComment = comment.toUtf8();
            if (descriptorSigning == "edited") {
                // What the maker signed for an older release; the server edits the version up.
                signedText.replace("newversion=1.2.2.1", "newversion=1.2.1.0");
                signedComment.replace("version=1.2.2.1", "version=1.2.1.0");
            } else if (descriptorSigning == "runafterEdited") {
                signedText.replace("\"a b $HOME\"", "--check");
            }
            // Every row is signed in the "ED" form except the "Ed" row.
            QByteArray descriptorSignature =
                signer.sign(signedText, descriptorSigning == "Ed" ? "Ed" : "ED", signedComment);
            // Re-signed with a new key that keeps this signer's key id.
            if (descriptorSigning == "otherKey") {
                MinisignSigner other;
                other.setKeyId(signer.keyId());
                descriptorSignature = other.sign(signedText, "ED", signedComment);
            }
            server.put(QStringLiteral("dpssetup.inf"), served);
            // "missing" leaves no signature file, so its request answers 404.
            if (descriptorSigning != "missing")
                server.put(QStringLiteral("dpssetup.inf.minisig"), descriptorSignature);
        }

        // By default setup.sh is signed with `SignedFile`; the branches below replace either the
        // served bytes or the signature.
        QByteArray signatureFile = signer.sign(Installer, signature == "Ed" ? "Ed" : "ED", SignedFile);
        QByteArray served = Installer;
        // Swapping $1 for $0 keeps all 34 bytes, so the size check passes and only the signature
        // fails.
        if (signature == "tampered")
            served.replace("\"$1\"", "\"$0\""); // the announced size still holds
        else if (signature == "otherKey") {
            MinisignSigner other;
            other.setKeyId(signer.keyId());
            signatureFile = other.sign(Installer, "ED", SignedFile);
        } else if (signature == "otherKeyId") {
            // A copy of the signer with bit 7 of byte 7 of its key id flipped.
            MinisignSigner other = signer;
            QByteArray id = signer.keyId();
            id[7] = char(id[7] ^ 0x80);
            other.setKeyId(id);
            signatureFile = other.sign(Installer, "ED", SignedFile);
        } else if (signature == "garbage")
            signatureFile = "untrusted comment: x\nnot base64\n";
        else if (signature == "older")
            signatureFile = signer.sign(Installer, "ED", "tutelio-update version=1.2.1.0 file=setup.sh");
        else if (signature == "otherName")
            signatureFile = signer.sign(Installer, "ED", "tutelio-update version=1.2.2.1 file=other.sh");
        // Each folder variant gets the same files. other.sh always carries a valid signature
        // naming itself, so the "runafter not downloaded" row can fail only because the file was
        // never downloaded.
        for (const QString& folder : {QString(), QStringLiteral("nolength/"), QStringLiteral("stall/")}) {
            server.put(folder + "setup.sh", served);
            server.put(folder + "other.sh", served);
            if (signature != "missing") {
                server.put(folder + "setup.sh.minisig", signatureFile);
                server.put(folder + "other.sh.minisig",
                           signer.sign(served, "ED", "tutelio-update version=1.2.2.1 file=other.sh"));
            }
        }

        // Every failure leaves exactly one line in the log, with its reason.
        if (!log.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Controllo degli "
                                                                                 "aggiornamenti: .*") +
                                                                  log));
        // Any warning with this prefix beyond the single one ignored above fails the row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^Controllo degli aggiornamenti")));

        // A snapshot of the download root, so the folder this run creates can be told apart from
        // older ones.
        const QStringList foldersBefore = checkFolders();
        // The window is shown so that a silent restart's closing shows up in its visibility.
        QWidget window;
        window.show();
        if (declines)
            MessageBox::setNextAnswer(MessageBox::No);
        QElapsedTimer elapsed;
        elapsed.start();
        // The "not an integer" row needs the thrown `core::Error` to end as a shown message
        // instead of escaping the test.
        core::runCommand([&] { UpdateCheck::CheckUpdateExecute(&window); });

        // The comparison is exact and in order, so an extra or missing message fails the row.
        QCOMPARE(shownTexts(), messages);
        // A refusal is a warning; "nothing new" stays an information.
        if (!log.isEmpty())
            QCOMPARE(MessageBox::history().constLast().icon,
                     messages.constLast() == NoUpdate ? MessageBox::Information : MessageBox::Warning);
        // A stalled transfer ends with the shortened timeout, not the default one.
        QVERIFY(elapsed.elapsed() < 20000);
        // QTRY waits because the installer may still be running when the check returns.
        if (installed) {
            // The arguments reach the installer split like a shell would, nothing expanded.
            QTRY_VERIFY(QFile::exists(marker));
            QTRY_COMPARE(contents(marker), QByteArray("a b $HOME"));
        } else {
            QVERIFY(!QFile::exists(marker));
        }
        // Only the silent restart row expects the window to be hidden.
        QCOMPARE(!window.isVisible(), closed);

        // The check's private folder in the user's cache: kept only for a started installer, which alone is
        // in it unsigned.
        QStringList added = checkFolders();
        // `removeOne` takes each earlier name out once, leaving only folders created by this run.
        for (const QString& old : foldersBefore)
            added.removeOne(old);
        QCOMPARE(added.size(), installed ? 1 : 0);
        // On Unix Qt reports both the Owner and the User flags for the current user's own files,
        // so owner-only access sets both groups of three; the 0x7777 mask keeps just the
        // permission bits.
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        if (installed)
            QCOMPARE(QFile::permissions(UpdateCheck::downloadRoot()) & 0x7777, ownerOnly);
        // Each new folder and its installer must be owner-only; the folder is then removed so
        // later rows start with the same root.
        for (const QString& name : added) {
            const QString folder = UpdateCheck::downloadRoot() + QLatin1Char('/') + name;
            QCOMPARE(QFile::permissions(folder) & 0x7777, ownerOnly);
            QCOMPARE(QFile::permissions(folder + "/setup.sh") & 0x7777, ownerOnly);
            QDir(folder).removeRecursively();
        }
    }

    // Files are downloaded under the user's cache folder, not the temporary folder (which may be mounted
    // noexec); folders an earlier check kept for its installer go once they are old.
    void downloadFolder()
    {
        // The cache location lies under Qt's test-mode folder, set in `initTestCase`.
        const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                             QStringLiteral("/Tutelio/aggiornamenti");
        QCOMPARE(UpdateCheck::downloadRoot(), root);
        // Two earlier check folders, one backdated by two days through both its access and its
        // modification time.
        QVERIFY(QDir().mkpath(root + "/controllo-vecchio"));
        QVERIFY(QDir().mkpath(root + "/controllo-recente"));
        const QByteArray old = QFile::encodeName(root + "/controllo-vecchio");
        const utimbuf twoDaysAgo{time(nullptr) - 2 * 86400, time(nullptr) - 2 * 86400};
        QCOMPARE(utime(old.constData(), &twoDaysAgo), 0);
        // The root is first opened to group and others, so the check is seen to restrict it again.
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);

        // With nothing served, the descriptor request ends in a 404 and `RunUpdate` returns false.
        FileServer server; // no descriptor: the check ends at once
        QWidget window;
        UpdateCheck check(&window);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Controllo degli aggiornamenti: .*404"));
        QVERIFY(!check.RunUpdate(server.base() + "/dpssetup.inf", "dpssetup.inf", "1.2.2.0"));
        // The download folder lies under the root and ends with a slash, as the file names
        // appended in `failedFileDeleted` require.
        QVERIFY(check.downloadFolder().startsWith(root + "/"));
        QVERIFY(!check.downloadFolder().startsWith(QDir::tempPath()));
        // The root is back to owner-only access.
        QCOMPARE(QFile::permissions(root) & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        // The two-day-old folder is gone and the recent one is kept.
        QVERIFY(!QFileInfo::exists(root + "/controllo-vecchio"));
        QVERIFY(QFileInfo::exists(root + "/controllo-recente"));
        QDir(root + "/controllo-recente").removeRecursively();
    }

    // A file that fails its signature is deleted at once, before anything else happens; the message names
    // every such file.
    void failedFileDeleted()
    {
        FileServer server;
        MinisignSigner signer;
        setSetting(QStringLiteral("PublicKey"), signer.publicKeyLine());
        const QByteArray descriptor =
            "[update]\nnewversion=2\n[files]\ncount=3\n[file1]\nurl=" + server.base().toUtf8() +
            "/good.sh\n[file2]\nurl=" + server.base().toUtf8() +
            "/bad.sh\n[file3]\nurl=" + server.base().toUtf8() + "/worse.sh\n";
        server.put(QStringLiteral("dpssetup.inf"), descriptor);
        server.put(
            QStringLiteral("dpssetup.inf.minisig"),
            signer.sign(descriptor, "ED", "tutelio-update version=2.2.2.2 files=good.sh,bad.sh,worse.sh"));
        server.put(QStringLiteral("good.sh"), Installer);
        server.put(QStringLiteral("good.sh.minisig"),
                   signer.sign(Installer, "ED", "tutelio-update version=2.2.2.2 file=good.sh"));
        // These two serve the installer plus a newline but carry signatures of the plain
        // installer, so both fail verification.
        for (const char* bad : {"bad.sh", "worse.sh"}) {
            server.put(QString::fromLatin1(bad), Installer + "\n");
            server.put(
                QString::fromLatin1(bad) + ".minisig",
                signer.sign(Installer, "ED", "tutelio-update version=2.2.2.2 file=" + QByteArray(bad)));
        }
        QWidget window;
        UpdateCheck check(&window);
        // Both failures are reported in a single log line, separated by "; ".
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Controllo degli aggiornamenti: .*"
                                                "bad.sh: la firma non corrisponde.*; worse.sh: "));
        QVERIFY(!check.RunUpdate(server.base() + "/dpssetup.inf", "dpssetup.inf", "1.2.2.0"));
        // The file that verified stays; both failed ones are already deleted.
        QVERIFY(QFile::exists(check.downloadFolder() + "good.sh"));
        QVERIFY(!QFile::exists(check.downloadFolder() + "bad.sh"));
        QVERIFY(!QFile::exists(check.downloadFolder() + "worse.sh"));
        // `RunUpdate` shows only the question; the refusal text comes from `failureMessage`.
        QCOMPARE(shownTexts(), QStringList{Question});
        QVERIFY(check.refused());
        // With two failed files the message is in the plural and names each of them.
        QCOMPARE(check.failureMessage(),
                 QStringLiteral("I file \"bad.sh\", \"worse.sh\" scaricati per l'aggiornamento non hanno "
                                "superato il controllo della firma del produttore e sono stati cancellati: "
                                "potrebbero essere stati alterati. L'aggiornamento non è stato installato."));
    }

    // A redirect is followed only to an address a download may use in the first place. (The network layer
    // itself already refuses the two refused rows; they pin the behaviour, not our own rule alone.)
    void redirect_data()
    {
        QTest::addColumn<QString>("location"); // {base} is the server, {file} a local file
        QTest::addColumn<bool>("followed");
        QTest::addRow("to the same server") << "{base}/target.txt" << true;
        QTest::addRow("to a local file") << "file://{file}" << false;
        QTest::addRow("to plain http elsewhere") << "http://192.0.2.1/target.txt" << false;
    }
    void redirect()
    {
        QFETCH(QString, location);
        QFETCH(bool, followed);
        FileServer server;
        server.put(QStringLiteral("target.txt"), "redirected");
        server.redirects.insert(
            QStringLiteral("/start.txt"),
            QString(location)
                .replace(QLatin1String("{base}"), server.base())
                .replace(QLatin1String("{file}"), server.path(QStringLiteral("target.txt"))));
        // A one-second stall timeout keeps any row that hangs short.
        Downloader downloader;
        downloader.setStallTimeout(1000);
        const QString target = m_work.filePath(QStringLiteral("redirected.txt"));
        QCOMPARE(downloader.download(server.base() + "/start.txt", target), followed);
        // A redirect that is not followed must leave no target file behind.
        QCOMPARE(contents(target), followed ? QByteArray("redirected") : QByteArray());
    }

    // The progress window's "Annulla" ends the transfer as a failure.
    void cancel()
    {
        // The stalled path keeps the progress window open until its cancel button is clicked.
        FileServer server;
        server.stalled << QStringLiteral("/big.bin");
        Downloader downloader;
        const QString target = m_work.filePath(QStringLiteral("big.bin"));
        QString title, text;
        // The callback gets the modal progress dialog, records its title and button text, then
        // clicks the button.
        WhenModal<QDialog> progress([&](QDialog& window) {
            title = window.windowTitle();
            auto* button = window.findChild<QPushButton*>(QStringLiteral("cancelButton"));
            QVERIFY(button);
            text = button->text();
            button->click();
        });
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!downloader.download(server.base() + "/big.bin", target));
        QVERIFY(progress.seen());
        QCOMPARE(title, QStringLiteral("Aggiornamento..."));
        QCOMPARE(text, QStringLiteral("Annulla"));
        // Finishing before the default stall timeout shows that the cancel, not the timeout, ended
        // the transfer.
        QVERIFY(elapsed.elapsed() < Downloader::DefaultStallTimeoutMs);
        // A cancelled download leaves no partial file behind.
        QVERIFY(!QFile::exists(target));
        // A cancel, not a failure of the server or of the file: the check then says "no update".
        QCOMPARE(downloader.failure().kind, Downloader::Failure::Cancelled);
    }

    // The texts of the progress window come from the language file when the program has one.
    void languageFile()
    {
        FileServer server;
        server.stalled << QStringLiteral("/big.bin");
        // Supplies only the Cancel text of the [Download] section.
        const QString file = m_work.filePath(QStringLiteral("italian.ini"));
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Download]\nCancel=Interrompi\n");
        ini.close();
        Downloader downloader;
        downloader.setLanguageFile(file);
        QString seen;
        WhenModal<QDialog> progress([&](QDialog& window) {
            auto* button = window.findChild<QPushButton*>(QStringLiteral("cancelButton"));
            QVERIFY(button);
            seen = button->text();
            button->click();
        });
        // The cancel click still counts as a failed download.
        QVERIFY(!downloader.download(server.base() + "/big.bin", m_work.filePath("big.bin")));
        QCOMPARE(seen, QStringLiteral("Interrompi"));
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUpdateCheck)
#include "TestUpdateCheck.moc"
