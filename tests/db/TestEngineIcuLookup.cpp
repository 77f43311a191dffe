#include "db/EngineIcuLookup.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The file name of the ICU library this process runs with, as the kernel has it mapped.
QString mappedIcu()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(R"(/(libicuuc\.so\.[0-9._]+)\n)"))
                                              .match(QString::fromLatin1(maps.readAll()));
    return match.captured(1);
}

} // namespace

class TestEngineIcuLookup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsEmpty("LD_LIBRARY_PATH"))
            QSKIP("with LD_LIBRARY_PATH set every guess goes to the loader, by design");
        if (mappedIcu().isEmpty())
            QSKIP("this process runs without ICU");
    }

    void vainGuesses_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("vain");
        const QByteArray installed = mappedIcu().toLatin1();
        QTest::addRow("the installed library") << installed << false;
        QTest::addRow("its i18n companion")
            << QByteArray(installed).replace("libicuuc", "libicui18n") << false;
        // the engine's first guesses, for versions no Debian ships
        QTest::addRow("favourite, major only") << QByteArray("libicuuc.so.5") << true;
        QTest::addRow("favourite, major_minor") << QByteArray("libicuuc.so.5_2") << true;
        QTest::addRow("i18n, majorminor") << QByteArray("libicui18n.so.419") << true;
        // anything else goes to the loader as it is
        QTest::addRow("a path") << QByteArray("/usr/lib/libicuuc.so.5") << false;
        QTest::addRow("another library") << QByteArray("libfbintl.so.5") << false;
        QTest::addRow("no version") << QByteArray("libicuuc.so") << false;
        QTest::addRow("not a version") << QByteArray("libicuuc.so.5x") << false;
        QTest::addRow("dangling underscore") << QByteArray("libicuuc.so.5_") << false;
        QTest::addRow("empty") << QByteArray("") << false;
    }

    void vainGuesses()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, vain);
        QCOMPARE(db::EngineIcuLookup::isVainGuess(name.constData()), vain);
    }

    // The engine's own lookups reach the process's dlopen (the executable exports it), and the engine still
    // finds ICU: a database opens and converts text.
    void engineGuessesComeThroughHere()
    {
        const int before = db::EngineIcuLookup::vainGuesses();
        TempDatabase temp("create table t (nome varchar(20) character set utf8);"
                          "insert into t values ('perche');");
        QVERIFY(db::EngineIcuLookup::vainGuesses() > before);
        QCOMPARE(committedRows(temp.path, "select char_length(nome) from t").front().front().toInt(), 6);
    }
};

QTEST_GUILESS_MAIN(TestEngineIcuLookup)
#include "TestEngineIcuLookup.moc"
