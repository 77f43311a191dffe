/*
 * Runs the tutelio-mkdb program as a separate process on scripts written to a temporary directory,
 * then checks what it leaves behind. On success it checks the built file's permission bits and its
 * committed rows. On a failing script it checks the exit code, the error text, and that neither
 * the target nor its ".new" file exists.
 */
#include "support/TempDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

struct Run
{
    // Stays -1 when the process does not exit normally, so a crash never looks like a successful
    // exit 0.
    int exitCode = -1;
    QString stderrText;
};

Run mkdb(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TUTELIO_MKDB), args);
    // Waits at most 120000 ms; qFatal aborts the whole test run instead of recording one failed
    // case.
    if (!process.waitForFinished(120000))
        qFatal("tutelio-mkdb did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

int modeOf(const QString& path)
{
    struct stat st;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits; a failed stat, such as a missing file, gives -1, which no expected mode
    // matches.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A short write is treated like a failed open, so a test never runs on a truncated script.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TestMkdb : public QObject
{
    Q_OBJECT
private slots:
    // The built files will hold the persons' passwords: owner-only from the start, also when they replace
    // an older file that was readable by others.
    void buildsOwnerOnlyFiles_data()
    {
        QTest::addColumn<int>("previous"); // mode of a file already at the target, -1: none
        QTest::addRow("new file") << -1;
        QTest::addRow("replaces a file everyone reads") << 0644;
    }

    void buildsOwnerOnlyFiles()
    {
        QFETCH(int, previous);
        QTemporaryDir dir;
        const QString target = dir.filePath("nuovo.fdb");
        if (previous >= 0) {
            writeScript(target, "vecchio");
            // The chmod comes after the write because a newly created file takes its mode from the
            // umask.
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(previous)) == 0);
        }
        writeScript(dir.filePath("schema.sql"), "create table t (id integer);\ninsert into t values (7);\n");
        const Run run = mkdb({target, dir.filePath("schema.sql")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
        QCOMPARE(modeOf(target), 0600);
        // Reading back 7 shows that the insert on the script's second line was committed.
        QCOMPARE(committedRows(target, "select id from t").at(0).at(0).toInt(), 7);
    }

    void shippedFilesAreOwnerOnly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("user data") << "db/privacydb.fdb";
        QTest::addRow("sample data") << "db/esempio.fdb";
    }

    void shippedFilesAreOwnerOnly()
    {
        QFETCH(QString, file);
        QCOMPARE(modeOf(QStringLiteral(TUTELIO_PROGRAM_DIR "/") + file), 0600);
    }

    // The script's author needs the engine's own words; the first line stays the Italian message.
    void failingScriptLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("rotto.fdb");
        writeScript(dir.filePath("schema.sql"),
                    "create table t (id integer);\ninsert into nosuch values (1);\n");
        const Run run = mkdb({target, dir.filePath("schema.sql")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.stderrText.startsWith(QString("Errore in %1, riga 2:\nIl database non ha la struttura "
                                                   "attesa: manca una tabella o una colonna.")
                                               .arg(dir.filePath("schema.sql"))),
                 qPrintable(run.stderrText));
        // The lines after the Italian message must carry the engine's text naming the missing
        // table.
        QVERIFY2(run.stderrText.contains("NOSUCH"), qPrintable(run.stderrText));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + ".new"));
    }
};

QTEST_GUILESS_MAIN(TestMkdb)
#include "TestMkdb.moc"
