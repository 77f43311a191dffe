#include "core/FileError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using core::FileError;
using Access = FileError::Access;
using Cause = FileError::Cause;

Q_DECLARE_METATYPE(FileError::Access)
Q_DECLARE_METATYPE(FileError::Cause)

namespace {

// Root passes every permission check. Runs `work` in a child process that has given up root for the user
// nobody and returns what it produced; nothing when root could not be given up.
std::optional<QByteArray> runAsNobody(const std::function<QByteArray()>& work)
{
    constexpr uid_t kNobody = 65534;
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(channel[0]);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        const QByteArray out = work();
        const bool sent = write(channel[1], out.constData(), size_t(out.size())) == out.size();
        _exit(sent ? 0 : 3);
    }
    close(channel[1]);
    QByteArray out;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

} // namespace

// Every case is a real failure on a real file: the wording must come from what is on the disk, whatever
// language the system's own reason is in.
class TestFileError : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // The fixture: a readable file, a folder, a file nobody may read or write, a folder nobody may enter
    // or write into (with a file inside), and a file everyone may write in a folder only its owner may.
    void buildFixture()
    {
        const auto write = [](const QString& file) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.write("testo") == 5);
        };
        // Others may enter the folder: a user other than its owner meets only the permissions below.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                         QFileDevice::ExeOther));
        write(path(QStringLiteral("testo.rtf")));
        QVERIFY(QDir().mkdir(path(QStringLiteral("cartella"))));
        write(path(QStringLiteral("chiuso.rtf")));
        QVERIFY(QFile::setPermissions(path(QStringLiteral("chiuso.rtf")), QFileDevice::Permissions()));
        QVERIFY(QDir().mkdir(path(QStringLiteral("sbarrata"))));
        write(path(QStringLiteral("sbarrata/dentro.rtf")));
        QVERIFY(QFile::setPermissions(path(QStringLiteral("sbarrata")), QFileDevice::ReadOwner));
        QVERIFY(QDir().mkdir(path(QStringLiteral("condivisa"))));
        write(path(QStringLiteral("condivisa/modello.rtf")));
        QVERIFY(QFile::setPermissions(path(QStringLiteral("condivisa/modello.rtf")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther));
        // Its owner may not write into it either: the row also holds for a run that is not root.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("condivisa")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        buildFixture();
    }

    void cleanup()
    {
        // Back to permissions that let the temporary folder be removed.
        for (const char* folder : {"sbarrata", "condivisa"})
            QFile::setPermissions(path(QString::fromLatin1(folder)),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_dir.reset();
    }

    void wording_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Access>("access");
        QTest::addColumn<bool>("permissionsOnly");
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<QString>("message");

        // {file}: the path given; {folder}: the folder that should hold it.
        const QString read = QStringLiteral("Impossibile leggere il file \"{file}\": ");
        const QString write = QStringLiteral("Impossibile scrivere il file \"{file}\": ");
        QTest::addRow("read a missing file")
            << "manca.rtf" << Access::Read << false << Cause::Missing << read + "il file non esiste";
        QTest::addRow("read below a missing folder")
            << "manca/testo.rtf" << Access::Read << false << Cause::Missing << read + "il file non esiste";
        QTest::addRow("read a folder") << "cartella" << Access::Read << false << Cause::IsFolder
                                       << read + QStringLiteral("è una cartella, non un file");
        QTest::addRow("write over a folder") << "cartella" << Access::Write << false << Cause::IsFolder
                                             << write + QStringLiteral("è una cartella, non un file");
        QTest::addRow("write into a missing folder")
            << "manca/nuovo.rtf" << Access::Write << false << Cause::MissingFolder
            << write + QStringLiteral("la cartella \"{folder}\" non esiste");
        QTest::addRow("write below a regular file")
            << "testo.rtf/nuovo.rtf" << Access::Write << false << Cause::MissingFolder
            << write + QStringLiteral("la cartella \"{folder}\" non esiste");
        // Root reads and writes through permissions: run as root, these rows give up root in a child process.
        QTest::addRow("read a file without permission")
            << "chiuso.rtf" << Access::Read << true << Cause::NoPermission
            << read + "non si hanno i permessi per leggerlo";
        QTest::addRow("read inside a folder that cannot be entered")
            << "sbarrata/dentro.rtf" << Access::Read << true << Cause::NoPermission
            << read + "non si hanno i permessi per leggerlo";
        QTest::addRow("write a file without permission")
            << "chiuso.rtf" << Access::Write << true << Cause::NoPermission
            << write + "non si hanno i permessi per scriverlo";
        QTest::addRow("write into a folder that cannot be written")
            << "sbarrata/nuovo.rtf" << Access::Write << true << Cause::NoPermission
            << write + "non si hanno i permessi per scriverlo";
        // Nothing can be written aside, and the only copy is not written over in place.
        QTest::addRow("write a writable file in a folder that cannot be written")
            << "condivisa/modello.rtf" << Access::Write << true << Cause::FolderLocked
            << write + QStringLiteral("la cartella \"{folder}\" non permette di creare file, e il file non "
                                      "viene riscritto direttamente perché un'interruzione lo lascerebbe "
                                      "troncato; salvarlo in un'altra cartella");
    }

    void wording()
    {
        QFETCH(QString, target);
        QFETCH(Access, access);
        QFETCH(bool, permissionsOnly);
        QFETCH(Cause, cause);
        QFETCH(QString, message);

        const QString file = path(target);
        // The cause found and the message shown, one per line.
        const auto attempt = [&]() -> QByteArray {
            Cause found;
            QString shown;
            if (access == Access::Read) {
                QFile in(file);
                if (in.open(QIODevice::ReadOnly))
                    return "opened";
                found = FileError::cause(file, access, &in);
                shown = FileError::cannotRead(in).message();
            } else {
                // The writers save aside and rename, as every writer of the program does.
                QSaveFile out(file);
                if (out.open(QIODevice::WriteOnly) && out.write("x", 1) == 1 && out.commit())
                    return "written";
                found = FileError::cause(file, access, &out);
                shown = FileError::cannotWrite(out).message();
            }
            return QByteArray::number(int(found)) + '\n' + shown.toUtf8();
        };
        QByteArray outcome;
        if (permissionsOnly && geteuid() == 0) {
            const std::optional<QByteArray> asNobody = runAsNobody(attempt);
            if (!asNobody)
                QSKIP("running as root, and root could not be given up for the user nobody");
            outcome = *asNobody;
        } else {
            outcome = attempt();
        }
        const QString expected =
            QString(message)
                .replace(QLatin1String("{file}"), QDir::toNativeSeparators(file))
                .replace(QLatin1String("{folder}"), QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        QCOMPARE(QString::fromUtf8(outcome), QString::number(int(cause)) + '\n' + expected);
    }

    // A full disk is reported by the device while writing; /dev/full fails every write that way.
    void diskFull()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("this system has no /dev/full");
        QFile device(QStringLiteral("/dev/full"));
        QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(device.write("dati", 4), qint64(-1));
        QCOMPARE(FileError::cause(device.fileName(), Access::Write, &device), Cause::DiskFull);
        QCOMPARE(FileError::cannotWrite(device).message(),
                 QStringLiteral("Impossibile scrivere il file \"/dev/full\": il disco è pieno"));
    }

    // A failure the disk does not explain keeps the system's reason, after an Italian word for what failed.
    void otherFailure()
    {
        // The first page of a process's memory is never mapped: reading it fails with an I/O error, on a
        // file that exists and may be read.
        QFile memory(QStringLiteral("/proc/self/mem"));
        if (!memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            QSKIP("this system does not let a process open its own memory");
        char byte = 0;
        QCOMPARE(memory.read(&byte, 1), qint64(-1));
        QVERIFY(memory.error() != QFileDevice::NoError);
        QCOMPARE(FileError::cause(memory.fileName(), Access::Read, &memory), Cause::Other);
        QCOMPARE(FileError::reason(memory.fileName(), Access::Read, &memory),
                 QStringLiteral("errore di lettura (%1)").arg(memory.errorString()));
        // Without the device there is no system reason to add.
        QCOMPARE(FileError::reason(memory.fileName(), Access::Read), QStringLiteral("errore di lettura"));
    }
};

QTEST_GUILESS_MAIN(TestFileError)
#include "TestFileError.moc"
