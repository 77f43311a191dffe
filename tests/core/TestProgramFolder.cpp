// Where the program reads and writes its files: beside itself when its folder is writable, in the user's
// XDG folders when it is shared.
#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>

using core::ProgramFolder;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The owner's, the group's and the others' rights; QFile adds the running user's as a fourth set.
constexpr int kOwnerGroupOther = 0x7077;

QFile::Permissions ownerOnly(bool folder)
{
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    return folder ? p | QFile::ExeOwner : p;
}

} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_program, m_data, m_config;

    QString under(const QString& relative) const { return m_root->path() + QLatin1Char('/') + relative; }

private slots:
    // A program folder with what an install ships: two databases, a template, a letter.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_program = under("program/");
        writeFile(m_program + "db/privacydb.fdb", "shipped privacy");
        writeFile(m_program + "db/esempio.fdb", "shipped sample");
        writeFile(m_program + "db/update_220905.sql", "script");
        writeFile(m_program + "dps/documento_programmatico.wpt", "shipped template");
        writeFile(m_program + "lettere.frf", "letters");
        m_data = under("data/Tutelio/");
        m_config = under("config/Tutelio/");
        qputenv("XDG_DATA_HOME", QFile::encodeName(under("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(under("config")));
    }

    void cleanup()
    {
        ProgramFolder::setOverride(QString());
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        QFile::setPermissions(m_program, ownerOnly(true));
        m_root.reset();
    }

    // A writable folder keeps everything beside the program, and the user's folders are not made.
    void writableFolderKeepsEverythingBeside()
    {
        ProgramFolder::setOverride(m_program, "tutelio");
        QVERIFY(!ProgramFolder::isShared());
        ProgramFolder::prepareUserFolders();
        QVERIFY(!QFileInfo::exists(under("data")));
        QVERIFY(!QFileInfo::exists(under("config")));
        QCOMPARE(ProgramFolder::file("db/privacydb.fdb"), m_program + "db/privacydb.fdb");
        QCOMPARE(ProgramFolder::dataFile("dps/documento_programmatico.wpt"),
                 m_program + "dps/documento_programmatico.wpt");
        QCOMPARE(core::SettingsFile::defaultPath(), m_program + "tutelio.ini");
    }

    // Shared: the databases are copied once, owner-only, and read from the copy; shipped files that are only
    // read come from the program folder until the user has a copy of their own.
    void sharedFolderUsesTheUsersFolders()
    {
        ProgramFolder::setOverride(m_program, "tutelio", true);
        ProgramFolder::prepareUserFolders();
        QCOMPARE(readFile(m_data + "db/privacydb.fdb"), "shipped privacy");
        QCOMPARE(readFile(m_data + "db/esempio.fdb"), "shipped sample");
        QVERIFY(!QFileInfo::exists(m_data + "db/update_220905.sql"));
        QVERIFY(!QFileInfo::exists(m_data + "db/privacydb.fdb.part"));
        QCOMPARE(QFile::permissions(m_data + "db/privacydb.fdb") & kOwnerGroupOther, ownerOnly(false));
        for (const QString& folder : {m_data, m_data + "db", m_data + "dps", m_config})
            QCOMPARE(QFile::permissions(folder) & kOwnerGroupOther, ownerOnly(true));

        QCOMPARE(ProgramFolder::file("db/privacydb.fdb"), m_data + "db/privacydb.fdb");
        QCOMPARE(ProgramFolder::file("db/update_220905.sql"), m_program + "db/update_220905.sql");
        QCOMPARE(ProgramFolder::file("lettere.frf"), m_program + "lettere.frf");
        QCOMPARE(ProgramFolder::file("dps/documento_programmatico.wpt"),
                 m_program + "dps/documento_programmatico.wpt");
        const QString edited = ProgramFolder::dataFile("dps/documento_programmatico.wpt");
        QCOMPARE(edited, m_data + "dps/documento_programmatico.wpt");
        writeFile(edited, "edited template");
        QCOMPARE(ProgramFolder::file("dps/documento_programmatico.wpt"), edited);

        QCOMPARE(core::SettingsFile::defaultPath(), m_config + "tutelio.ini");
        QCOMPARE(ProgramFolder::settingsFile("tutelio.ini"), m_config + "tutelio.ini");

        // a later start keeps the user's data
        writeFile(m_data + "db/privacydb.fdb", "the user's data");
        ProgramFolder::prepareUserFolders();
        QCOMPARE(readFile(m_data + "db/privacydb.fdb"), "the user's data");
    }

    // The folder's own rights decide when nothing overrides them (root writes anywhere: only for others).
    void readOnlyFolderIsShared()
    {
        if (::geteuid() == 0)
            QSKIP("root may write into a read-only folder; the override covers the shared case");
        ProgramFolder::setOverride(m_program, "tutelio");
        QVERIFY(!ProgramFolder::isShared());
        QVERIFY(QFile::setPermissions(m_program, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(ProgramFolder::isShared());
        QCOMPARE(core::SettingsFile::defaultPath(), m_config + "tutelio.ini");
    }

    // XDG variables that are unset or not absolute fall back to the folders below the home.
    void xdgFallbacks_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("configHome");
        QTest::addRow("unset") << QByteArray() << QByteArray();
        QTest::addRow("relative") << QByteArray("dati") << QByteArray("conf");
    }

    void xdgFallbacks()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, configHome);
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(under("home")));
        qputenv("XDG_DATA_HOME", dataHome);
        qputenv("XDG_CONFIG_HOME", configHome);
        ProgramFolder::setOverride(m_program, "tutelio", true);
        const QString data = ProgramFolder::dataPath();
        const QString settings = ProgramFolder::settingsFile("tutelio.ini");
        qputenv("HOME", home);
        QCOMPARE(data, under("home/.local/share/Tutelio/"));
        QCOMPARE(settings, under("home/.config/Tutelio/tutelio.ini"));
    }

    // A data folder that cannot be made is an Italian error naming it, and nothing is half copied.
    void unusableDataFolderIsAnError()
    {
        writeFile(under("data/Tutelio"), "a file where the folder should be");
        ProgramFolder::setOverride(m_program, "tutelio", true);
        try {
            ProgramFolder::prepareUserFolders();
            QFAIL("no error");
        } catch (const core::Error& e) {
            QVERIFY2(e.message().startsWith("Impossibile creare la cartella"), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(under("data/Tutelio"))), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "TestProgramFolder.moc"
