#include "core/Error.h"
#include "documents/WriteFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// The documents and the template are saved through writeFile. Here the target is a file its user may
// write in a folder he may not (a shared folder, a file an administrator handed out): nothing can be
// written beside it, and a writer that is killed must still leave the old file or the new one, whole.
class TestWriteFile : public QObject
{
    Q_OBJECT

    static constexpr uid_t kNobody = 65534;
    // Large enough that a write in place takes a while: a kill lands in it.
    static constexpr int kSize = 16 * 1024 * 1024;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder, m_target;
    const QByteArray m_old = QByteArray(kSize, 'v');
    const QByteArray m_new = QByteArray(kSize, 'n');

    QByteArray contents() const
    {
        QFile in(m_target);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(unreadable)");
    }

    // Runs `work` in a child process that may write the target but not its folder (as the user nobody
    // when this runs as root, who may write anywhere), its end of a pipe passed in. Returns the child's id
    // and the parent's end of the pipe.
    std::pair<pid_t, int> startWriter(const std::function<void(int)>& work)
    {
        int channel[2];
        if (pipe(channel) != 0)
            return {-1, -1};
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(2);
            work(channel[1]);
            _exit(0);
        }
        close(channel[1]);
        return {child, channel[0]};
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        const auto enter = QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | enter));
        m_folder = m_dir->filePath(QStringLiteral("condivisa"));
        QVERIFY(QDir().mkdir(m_folder));
        m_target = m_folder + QStringLiteral("/documento_programmatico.rtf");
        QFile out(m_target);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(m_old), qint64(kSize));
        out.close();
        QVERIFY(QFile::setPermissions(m_target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadOther | QFileDevice::WriteOther));
        QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | enter));
    }

    void cleanup()
    {
        QFile::setPermissions(m_folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_dir.reset();
    }

    // The save is refused with the folder named, and the file keeps its content.
    void refusedNamingTheFolder()
    {
        const auto [child, channel] = startWriter([this](int out) {
            QByteArray said = "written";
            try {
                writeFile(m_target, m_new);
            } catch (const core::Error& e) {
                said = e.message().toUtf8();
            }
            (void)!write(out, said.constData(), size_t(said.size()));
        });
        QVERIFY(child > 0);
        QByteArray said;
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(channel, buffer, sizeof buffer)) > 0)
            said.append(buffer, n);
        close(channel);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the writer could not give up root");
        const QString message = QString::fromUtf8(said);
        QVERIFY2(message.startsWith(
                     QStringLiteral("Impossibile scrivere il file \"%1\": la cartella \"%2\"")
                         .arg(QDir::toNativeSeparators(m_target), QDir::toNativeSeparators(m_folder))),
                 qPrintable(message));
        QVERIFY(contents() == m_old);
    }

    // A writer saving over and over is killed while it saves: each time the file is one of the two
    // contents, whole.
    void killedWhileSaving()
    {
        for (int round = 0; round < 5; ++round) {
            const auto [child, channel] = startWriter([this](int out) {
                for (int save = 0;; ++save) {
                    (void)!write(out, "s", 1); // a save starts
                    try {
                        writeFile(m_target, save % 2 ? m_old : m_new);
                    } catch (const core::Error&) {
                    }
                }
            });
            QVERIFY(child > 0);
            // The second save has started: the first one ended, its successor is under way.
            char mark = 0;
            for (int started = 0; started < 2; ++started)
                QCOMPARE(read(channel, &mark, 1), ssize_t(1));
            QCOMPARE(kill(child, SIGKILL), 0);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            close(channel);
            QVERIFY2(WIFSIGNALED(status), "the writer ended before it was killed");
            const QByteArray found = contents();
            QVERIFY2(found == m_old || found == m_new,
                     qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(found.size())));
        }
    }
};

QTEST_GUILESS_MAIN(TestWriteFile)
#include "TestWriteFile.moc"
