/*
 * Tests SettingsFile, which reads and writes an INI file of [section] headers and key=value lines
 * stored in Windows-1252. init gives each slot a fresh temporary folder. Each test writes raw
 * bytes there, drives a SettingsFile on them, and compares either the values read or the exact
 * bytes left on disk. The reading rows check case-insensitive names, trimming and quote stripping,
 * duplicates, and paths that are not regular files. The writing rows check that only the targeted
 * line changes, where missing keys and sections go, owner-only rights, refusal of text the file
 * cannot hold, all-or-nothing batches, and the Italian error for each target that cannot be
 * written. cleanup clears the ProgramFolder override that defaultPath sets.
 */
#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using core::SettingsFile;

namespace {

// Permission bits as the owner of the file sees them; the "User" flags only repeat them for the caller.
QFileDevice::Permissions modeOf(const QString& path)
{
    // Without the mask the result would also carry the caller's own flags, and expected values
    // built only from Owner, Group and Other flags would never match.
    return QFile::permissions(path) &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

QString unableToWriteMessage(const QString& path, const QString& reason)
{
    // Builds the exact text the writer's error must equal: the absolute path in native separators
    // inside double quotes, then the reason. unableToWrite compares against it character for
    // character.
    return QStringLiteral("Impossibile scrivere il file delle impostazioni \"%1\": %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

// The fixture of the reading cases: CRLF and LF lines, comments, a line without "=", a key stored
// before any section, duplicates, and a key in Windows-1252 ("Località" with the byte 0xE0).
const QByteArray kReadFixture = "orphan=before any section\r\n"
                                "[MainData]\r\n"
                                ";Commented=yes\r\n"
                                "HideFirst_Checked=True\r\n"
                                "  TitRagSog_Text  =   Mario Rossi   \r\n"
                                "just a line without equals\r\n"
                                "Quoted=\"  spaced  \"\r\n"
                                "Single='x'\r\n"
                                "Mismatched=\"x'\r\n"
                                "LoneQuote=\"\r\n"
                                "Equals=a=b\r\n"
                                "Empty=\r\n"
                                "HIDEFIRST_CHECKED=False\r\n"
                                "Localit\xE0=Roma\r\n"
                                "[ Other ]\n"
                                "Key=other\n"
                                "[maindata]\r\n"
                                "Late=second section\r\n";

} // namespace

// Every slot gets its own temporary folder: init makes it and fails the slot if it cannot, and
// cleanup deletes it together with every file the slot made.
class TestSettingsFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // With no argument this gives the default file name that most tests read and write, inside the
    // slot's folder.
    QString path(const QString& name = QStringLiteral("tutelio.ini")) const { return m_dir->filePath(name); }

    void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The written size is compared so that a short write fails the test rather than leaving a
        // truncated fixture behind.
        QCOMPARE(out.write(bytes), bytes.size());
    }

    // zero.ini, a link to /dev/zero, and pipe.ini, a pipe nobody writes to.
    void makeNonFiles()
    {
        // A symbolic link, so the name looks like an ordinary file while opening it reaches the
        // zero device.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.ini"))));
        // mkfifo returns 0 on success. The pipe gets owner-only rights and has no writer.
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.ini"))).constData(), 0600), 0);
    }

    static QByteArray readBytes(const QString& file)
    {
        QFile in(file);
        // A file that cannot be opened reads as an empty array, so a comparison with expected
        // bytes fails instead of throwing.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // isValid is false when the folder could not be made, and every later path would then
        // point nowhere.
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        // Resets the override set by defaultPath so that it does not carry into the next slot.
        core::ProgramFolder::setOverride(QString());
        m_dir.reset();
    }

    // The rows run one after the other with different program folders, so a path cached by an earlier
    // call shows up as a failure of the next row.
    void defaultPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("expected");

        QTest::addRow("no extension") << "/opt/tutelio/"
                                      << "tutelio"
                                      << "/opt/tutelio/tutelio.ini";
        QTest::addRow("extension replaced") << "/srv/prog/"
                                            << "Tutelio.exe"
                                            << "/srv/prog/Tutelio.ini";
        // Only the text after the last dot is replaced: "tutelio.v2.bin" keeps ".v2" and gets
        // ".ini".
        QTest::addRow("only the last suffix") << "/opt/tutelio/"
                                              << "tutelio.v2.bin"
                                              << "/opt/tutelio/tutelio.v2.ini";
        // The dot in the folder name must not be taken for the executable's extension: the name
        // has none, so ".ini" is simply appended.
        QTest::addRow("dotted folder, no extension") << "/opt/my.app/"
                                                     << "tutelio"
                                                     << "/opt/my.app/tutelio.ini";
        QTest::addRow("dotted folder with extension") << "/opt/my.app/"
                                                      << "tutelio.run"
                                                      << "/opt/my.app/tutelio.ini";
    }

    void defaultPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, executable);
        QFETCH(QString, expected);
        // With shared false the settings file sits beside the executable, in the folder given.
        core::ProgramFolder::setOverride(folder, executable, /*shared=*/false);
        QCOMPARE(SettingsFile::defaultPath(), expected);
        // A SettingsFile built without a path must use the same default as defaultPath.
        QCOMPARE(SettingsFile().path(), expected);
    }

    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::addRow("exact names") << "MainData"
                                     << "HideFirst_Checked"
                                     << "True";
        // Section and key match in any case. The fixture holds HideFirst_Checked=True before
        // HIDEFIRST_CHECKED=False, and the first one is returned.
        QTest::addRow("names in another case, first duplicate wins") << "MAINDATA"
                                                                     << "hidefirst_checked"
                                                                     << "True";
        // Blanks around the key and around the value are trimmed.
        QTest::addRow("blanks around name and value") << "MainData"
                                                      << "TitRagSog_Text"
                                                      << "Mario Rossi";
        // Quotes are stripped after trimming, and the blanks they enclose survive.
        QTest::addRow("double quotes removed, blanks inside kept") << "MainData"
                                                                   << "Quoted"
                                                                   << "  spaced  ";
        QTest::addRow("single quotes removed") << "MainData"
                                               << "Single"
                                               << "x";
        // Quotes are stripped only when the first and last characters are the same quote. A lone
        // quote is both first and last, yet it is kept, so stripping needs at least two
        // characters.
        QTest::addRow("mismatched quotes kept") << "MainData"
                                                << "Mismatched"
                                                << "\"x'";
        QTest::addRow("a lone quote kept") << "MainData"
                                           << "LoneQuote"
                                           << "\"";
        // Only the first "=" splits the key from the value.
        QTest::addRow("value holding =") << "MainData"
                                         << "Equals"
                                         << "a=b";
        // A key present with an empty value gives the empty string, not the default.
        QTest::addRow("empty value is not the default") << "MainData"
                                                        << "Empty"
                                                        << "";
        // Matching the upper-case spelling against the decoded key shows that case folding also
        // covers accented letters, not only ASCII.
        QTest::addRow("Windows-1252 key in upper case") << "maindata"
                                                        << "LOCALITÀ"
                                                        << "Roma";
        // The [ Other ] header has blanks inside its brackets, and its lines end in LF alone.
        QTest::addRow("LF lines, blanks inside brackets") << "other"
                                                          << "Key"
                                                          << "other";
        // A line starting with ";" is a comment and is never read as a key.
        QTest::addRow("comment is no key") << "MainData"
                                           << ";Commented"
                                           << "<def>";
        QTest::addRow("line without =") << "MainData"
                                        << "just a line without equals"
                                        << "<def>";
        // orphan stands before every section header, so it belongs to no section.
        QTest::addRow("key before any section") << "MainData"
                                                << "orphan"
                                                << "<def>";
        // The fixture has a second [maindata] further down; only the first section with a matching
        // name is read.
        QTest::addRow("only the first matching section") << "MainData"
                                                         << "Late"
                                                         << "<def>";
        QTest::addRow("missing key") << "MainData"
                                     << "Nope"
                                     << "<def>";
        QTest::addRow("missing section") << "WinMain"
                                         << "Key"
                                         << "<def>";
    }

    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeBytes(path(), kReadFixture);
        // Every row reads the same fixture through a fresh SettingsFile. The default is "<def>",
        // so a missing key can be told apart from an empty value.
        QCOMPARE(SettingsFile(path()).readString(section, key, QStringLiteral("<def>")), expected);
    }

    void readSection()
    {
        writeBytes(path(), kReadFixture);
        const SettingsFile file(path());
        // The pairs keep file order and each key's own spelling, with both duplicates of
        // HideFirst_Checked included. They leave out the comment, the line without "=", the key
        // before the section and the second matching section.
        const SettingsFile::Pairs expected{{"HideFirst_Checked", "True"},
                                           {"TitRagSog_Text", "Mario Rossi"},
                                           {"Quoted", "  spaced  "},
                                           {"Single", "x"},
                                           {"Mismatched", "\"x'"},
                                           {"LoneQuote", "\""},
                                           {"Equals", "a=b"},
                                           {"Empty", ""},
                                           {"HIDEFIRST_CHECKED", "False"},
                                           {"Località", "Roma"}};
        // The section name is matched in any case.
        const SettingsFile::Pairs pairs = file.readSection(QStringLiteral("mainDATA"));
        QCOMPARE(pairs, expected);
        // find matches the key in any case and returns the first pair, hence True rather than
        // False. A missing key gives nullopt.
        QCOMPARE(SettingsFile::find(pairs, QStringLiteral("hidefirst_checked")), QString("True"));
        QCOMPARE(SettingsFile::find(pairs, QStringLiteral("Nope")), std::nullopt);
        // A section that is absent gives an empty list.
        QVERIFY(file.readSection(QStringLiteral("WinMain")).isEmpty());
    }

    // Read as the private-profile functions read an unreadable file: as a missing one.
    void missingFileReadsAsDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("missing") << "absent.ini";
        QTest::addRow("link to /dev/zero") << "zero.ini";
        QTest::addRow("pipe") << "pipe.ini";
    }

    void missingFileReadsAsDefault()
    {
        QFETCH(QString, name);
        // makeNonFiles runs for every row, the missing one included, because each row starts from
        // the empty folder init made.
        makeNonFiles();
        const SettingsFile file(path(name));
        // The default comes back and the section reads as empty, just as for a file that does not
        // exist.
        QCOMPARE(file.readString("MainData", "Initialized", "False"), QString("False"));
        QVERIFY(file.readSection("MainData").isEmpty());
    }

    void writeString_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Only the first matching line changes. It is rewritten as key=value with no blanks and
        // keeps the file's spelling of the key. The later duplicate, the unknown line, the comment
        // and the [Other] section stay byte for byte.
        QTest::addRow("first matching key replaced, spelling and other lines kept")
            << QByteArray("; written by hand\r\n[MainData]\r\nHideFirst_Checked = True\r\nunknown line\r\n"
                          "Key=1\r\nhidefirst_checked=True\r\n\r\n[Other]\r\nHideFirst_Checked=True\r\n")
            << "maindata"
            << "HIDEFIRST_CHECKED"
            << "False"
            << QByteArray("; written by hand\r\n[MainData]\r\nHideFirst_Checked=False\r\nunknown line\r\n"
                          "Key=1\r\nhidefirst_checked=True\r\n\r\n[Other]\r\nHideFirst_Checked=True\r\n");
        // A new key goes after the section's last non-blank line, here after the comment, so the
        // blank line before [Other] still separates the sections.
        QTest::addRow("missing key after the section's last line")
            << QByteArray("[MainData]\r\nA=1\r\n; note\r\n\r\n[Other]\r\nB=2\r\n") << "MainData"
            << "C"
            << "3" << QByteArray("[MainData]\r\nA=1\r\n; note\r\nC=3\r\n\r\n[Other]\r\nB=2\r\n");
        // In a section with no keys, the new line follows the header directly.
        QTest::addRow("missing key in a section without keys")
            << QByteArray("[S]\r\n[T]\r\nX=1\r\n") << "S"
            << "A"
            << "1" << QByteArray("[S]\r\nA=1\r\n[T]\r\nX=1\r\n");
        // A missing section is appended at the end of the file after a blank line, with its header
        // and then the key.
        QTest::addRow("missing section at the end")
            << QByteArray("[MainData]\r\nA=1\r\n") << "WinMain"
            << "NavBar_Width"
            << "200" << QByteArray("[MainData]\r\nA=1\r\n\r\n[WinMain]\r\nNavBar_Width=200\r\n");
        // Lines that are not written keep their LF endings; only the replaced line is written with
        // CRLF.
        QTest::addRow("LF lines kept, the written line in CRLF")
            << QByteArray("[MainData]\nA=1\nB=2\n") << "MainData"
            << "A"
            << "9" << QByteArray("[MainData]\nA=9\r\nB=2\n");
        // The last line first gets a CRLF, then the new key is added after it, also ending in
        // CRLF.
        QTest::addRow("last line without a line break") << QByteArray("[MainData]\r\nA=1") << "MainData"
                                                        << "B"
                                                        << "2" << QByteArray("[MainData]\r\nA=1\r\nB=2\r\n");
        // Of the two sections matching S in any case, only the first receives the new key, placed
        // before [T].
        QTest::addRow("only the first of two matching sections")
            << QByteArray("[S]\r\nA=1\r\n[T]\r\n[s]\r\nB=2\r\n") << "S"
            << "B"
            << "3" << QByteArray("[S]\r\nA=1\r\nB=3\r\n[T]\r\n[s]\r\nB=2\r\n");
        // 0x81 and 0x8D are unassigned in Windows-1252: decoded and encoded again they would not survive.
        QTest::addRow("untouched lines are not re-encoded")
            << QByteArray("[S]\r\nNote=\x81\x8D\xE0\x80\r\nA=1\r\n") << "S"
            << "A"
            << "2" << QByteArray("[S]\r\nNote=\x81\x8D\xE0\x80\r\nA=2\r\n");
        // The value is stored as Windows-1252 bytes. The expected bytes are split into two
        // literals so that the hex escape ends before the digit 5 instead of swallowing it.
        QTest::addRow("value in Windows-1252") << QByteArray("[MainData]\r\n") << "MainData"
                                               << "TitNascita_Text"
                                               << "Località €5"
                                               << QByteArray("[MainData]\r\nTitNascita_Text=Localit\xE0 \x80"
                                                             "5\r\n");
    }

    void writeString()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        writeBytes(path(), before);
        SettingsFile file(path());
        file.writeString(section, key, value);
        QCOMPARE(readBytes(path()), after);
        // Reading back through the same object must give the value just written.
        QCOMPARE(file.readString(section, key, QStringLiteral("<def>")), value);
    }

    void missingFileCreatedOwnerOnly()
    {
        const QString file = path(QStringLiteral("new.ini"));
        // The file does not exist before the write; it is created holding the section header and
        // the key.
        SettingsFile(file).writeString("MainData", "TitPSWD_Text", "segreta");
        QCOMPARE(readBytes(file), QByteArray("[MainData]\r\nTitPSWD_Text=segreta\r\n"));
        // Only owner read and write remain: no exec bit and no rights for group or others.
        QCOMPARE(modeOf(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The file holds the titolare's password: one found open to group or others (copied, unpacked, made
    // before the program created it owner-only) loses those rights at the first read or write, and keeps
    // its owner's.
    void existingFileIsKeptOwnerOnly_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QFileDevice::Permissions>("mode");
        QTest::addColumn<QFileDevice::Permissions>("expected");
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // Reading alone also removes the group and other rights.
        QTest::addRow("read, everyone reads") << false << (owner | others) << owner;
        QTest::addRow("write, everyone reads") << true << (owner | others) << owner;
        QTest::addRow("write, group writes")
            << true << (owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup) << owner;
        // The owner keeps only read: no right is added, and only the others' rights are removed.
        QTest::addRow("read, read-only for all")
            << false << (QFileDevice::ReadOwner | others) << QFileDevice::Permissions(QFileDevice::ReadOwner);
        // The file is already owner-only, so its mode stays as it is.
        QTest::addRow("write, owner only") << true << owner << owner;
    }

    void existingFileIsKeptOwnerOnly()
    {
        QFETCH(bool, write);
        QFETCH(QFileDevice::Permissions, mode);
        QFETCH(QFileDevice::Permissions, expected);
        const QString file = path();
        writeBytes(file, "[MainData]\r\nA=1\r\n");
        QVERIFY(QFile::setPermissions(file, mode));
        if (write) {
            SettingsFile(file).writeString("MainData", "A", "2");
            QCOMPARE(readBytes(file), QByteArray("[MainData]\r\nA=2\r\n"));
        } else {
            QCOMPARE(SettingsFile(file).readString("MainData", "A", "<def>"), QString("1"));
        }
        // Checked for both branches: the rights are trimmed whether the file was read or written.
        QCOMPARE(modeOf(file), expected);
    }

    void textThatCannotBeStoredIsRefused_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("Greek letter") << "Ω";
        QTest::addRow("CJK") << "名前";
        // A line break would end the line early and let the rest pass for a section of its own.
        QTest::addRow("line break") << "x\r\n[WinMain]\r\nFormVersion=-1";
    }

    void textThatCannotBeStoredIsRefused()
    {
        QFETCH(QString, value);
        const QByteArray before("[MainData]\r\nTitRagSog_Text=Mario\r\n");
        writeBytes(path(), before);
        try {
            // Every row must throw before anything reaches the disk, and the file keeps its exact
            // bytes.
            SettingsFile(path()).writeString("MainData", "TitRagSog_Text", value);
            QFAIL("the text was written");
        } catch (const core::Error& error) {
            // The message names the key whose value was refused.
            QVERIFY2(error.message().contains("TitRagSog_Text"), qPrintable(error.message()));
        }
        QCOMPARE(readBytes(path()), before);
    }

    void batchIsAllOrNothing()
    {
        const QByteArray before("[MainData]\r\nA=1\r\n");
        writeBytes(path(), before);
        SettingsFile file(path());
        // The first pair can be stored and the second cannot. The whole batch throws, and the file
        // is left untouched, so A stays 1.
        QVERIFY_THROWS_EXCEPTION(core::Error, file.writeStrings("MainData", {{"A", "2"}, {"B", "Ω"}}));
        QCOMPARE(readBytes(path()), before);

        // Pairs are applied in order. A, already present, is replaced in place, while C and B,
        // both missing, are appended after the section's last line in the order given.
        file.writeStrings("MainData", {{"C", "3"}, {"A", "2"}, {"B", "4"}});
        QCOMPARE(readBytes(path()), QByteArray("[MainData]\r\nA=2\r\nC=3\r\nB=4\r\n"));
    }

    void unableToWrite_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("permissionsOnly");
        QTest::addColumn<QString>("reason"); // %1: the folder of the test

        // These two fail for every user, root included.
        QTest::addRow("parent is a regular file")
            << "plain/tutelio.ini" << false << "la cartella \"%1/plain\" non esiste";
        QTest::addRow("path is a folder") << "folder" << false << "è una cartella, non un file";
        // Root writes through permissions: these are skipped when the test runs as root.
        QTest::addRow("read-only folder")
            << "ro/tutelio.ini" << true << "non si hanno i permessi per scriverlo";
        // The folder stays writable: a save by rename would get past the read-only file.
        QTest::addRow("read-only file") << "tutelio.ini" << true << "non si hanno i permessi per scriverlo";
        // Never read: one without end, the other until someone writes to it.
        QTest::addRow("link to /dev/zero") << "zero.ini" << false << "è un dispositivo, non un file";
        QTest::addRow("pipe") << "pipe.ini" << false << "è una pipe, non un file";
    }

    void unableToWrite()
    {
        QFETCH(QString, target);
        QFETCH(bool, permissionsOnly);
        QFETCH(QString, reason);
        const QByteArray before("[MainData]\r\nA=1\r\n");
        // Every row builds the same set of targets, then tries to write to just one of them.
        writeBytes(path(QStringLiteral("plain")), "x");
        QVERIFY(QDir().mkdir(path(QStringLiteral("folder"))));
        QVERIFY(QDir().mkdir(path(QStringLiteral("ro"))));
        makeNonFiles();
        writeBytes(path(), before);
        // The settings file itself is made read-only for the "read-only file" row, while the
        // folder around it stays writable.
        QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner));
        // ro loses its write right but keeps exec, so a path inside it can be looked up but not
        // created.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("ro")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The guard gives ro its write right back however the slot leaves, whether by a skip, a
        // failure or a normal end.
        const auto writable = qScopeGuard([this] {
            QFile::setPermissions(path(QStringLiteral("ro")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // If the read-only settings file is still writable for this user, permissions do not bind
        // them, so the rows that rely on permissions are skipped.
        if (permissionsOnly && QFileInfo(path()).isWritable())
            QSKIP("this user (root) writes through permissions");

        const QString file = path(target);
        try {
            SettingsFile(file).writeString("MainData", "A", "2");
            QFAIL("the settings were written");
        } catch (const core::Error& error) {
            // A reason holding %1 gets the test folder filled in with native separators; any other
            // reason is compared as it stands.
            QCOMPARE(error.message(),
                     unableToWriteMessage(file, reason.contains(QLatin1String("%1"))
                                                    ? reason.arg(QDir::toNativeSeparators(m_dir->path()))
                                                    : reason));
        }
        // Whatever the target, the real settings file keeps its bytes and no file appears inside
        // ro.
        QCOMPARE(readBytes(path()), before);
        QVERIFY(!QFile::exists(path(QStringLiteral("ro/tutelio.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "TestSettingsFile.moc"
