// Reading a file whole: only a regular file, only up to the cap, with the reason in Italian otherwise;
// never blocking on a pipe nobody writes to, never reading a device without end.
#include "core/Error.h"
#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using core::WholeFile;

// The temporary directory holds every file the rows name. It is made once and removed with the
// test object, so each row sees the same files.
class TestWholeFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        // lettera.rtf gets exactly 16 bytes, and the rows with caps 15, 16 and 0 depend on that
        // size.
        QVERIFY(m_dir.isValid());
        QFile file(path("lettera.rtf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("0123456789abcdef"), 16);
        file.close();
        // The expected reason for this link is "a device", so the link is judged by the kind of
        // its target and not refused merely for being a link.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path("zero.frf")));
        QVERIFY(QFile::link(path("lettera.rtf"), path("collegamento.rtf")));
        // A fifo with no writer: a plain blocking open for reading would wait forever, and the row
        // expects a refusal instead.
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.frf")).constData(), 0600), 0);
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("cartella.frf")));
        // a socket, as a program listening beside the program's files leaves one
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(s >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path("socket.ini"));
        // sun_path must hold the name plus its terminating zero, so a long temporary path fails
        // here instead of overflowing in qstrcpy.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        qstrcpy(address.sun_path, name.constData());
        // bind leaves the socket file on disk after the descriptor is closed, so the row meets a
        // socket that nobody listens on.
        QCOMPARE(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(s);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("reason");
        const qint64 cap = WholeFile::kMaxBytes;
        QTest::addRow("link to /dev/zero")
            << QStringLiteral("zero.frf") << cap << QStringLiteral("è un dispositivo, non un file");
        QTest::addRow("device") << QStringLiteral("/dev/null") << cap
                                << QStringLiteral("è un dispositivo, non un file");
        QTest::addRow("pipe, nobody writing")
            << QStringLiteral("pipe.frf") << cap << QStringLiteral("è una pipe, non un file");
        QTest::addRow("socket") << QStringLiteral("socket.ini") << cap
                                << QStringLiteral("è un socket, non un file");
        QTest::addRow("folder") << QStringLiteral("cartella.frf") << cap
                                << QStringLiteral("è una cartella, non un file");
        QTest::addRow("missing") << QStringLiteral("manca.frf") << cap
                                 << QStringLiteral("il file non esiste");
        // One byte over the cap is refused; the message states the cap (15), not the file's size
        // (16).
        QTest::addRow("past the cap") << QStringLiteral("lettera.rtf") << qint64(15)
                                      << QStringLiteral("il file è più grande di 15 byte");
        // With cap 0 even a small file is refused, and the message reads "0 byte".
        QTest::addRow("empty cap") << QStringLiteral("lettera.rtf") << qint64(0)
                                   << QStringLiteral("il file è più grande di 0 byte");
    }

    void refused()
    {
        QFETCH(QString, name);
        QFETCH(qint64, cap);
        QFETCH(QString, reason);
        // Absolute names such as /dev/null are used as given; all the others live in the temporary
        // directory.
        const QString file = name.startsWith(QLatin1Char('/')) ? name : m_dir.filePath(name);
        QString why;
        // read reports failure as an empty optional and writes the bare reason into why.
        // readOrThrow throws core::Error whose message wraps that same reason with the quoted
        // path.
        QVERIFY(!WholeFile::read(file, &why, cap));
        QCOMPARE(why, reason);
        try {
            WholeFile::readOrThrow(file, cap);
            QFAIL("the file was read");
        } catch (const core::Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(file, reason));
        }
    }

    // A regular file is read whole, up to the cap itself, also through a link.
    void read_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("cap");
        QTest::addRow("file") << QStringLiteral("lettera.rtf") << WholeFile::kMaxBytes;
        // With a cap of 16 against a 16-byte file the read still succeeds, so a size equal to the
        // cap is accepted.
        QTest::addRow("exactly the cap") << QStringLiteral("lettera.rtf") << qint64(16);
        // Through the link the target's 16 bytes are returned, not anything about the link itself.
        QTest::addRow("link to a file") << QStringLiteral("collegamento.rtf") << qint64(16);
    }

    void read()
    {
        QFETCH(QString, name);
        QFETCH(qint64, cap);
        QString why;
        const std::optional<QByteArray> bytes = WholeFile::read(m_dir.filePath(name), &why, cap);
        QVERIFY2(bytes, qPrintable(why));
        QCOMPARE(*bytes, QByteArray("0123456789abcdef"));
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The rows show 4096 written as 4 KB while 1500 stays in bytes.
        QTest::addRow("megabytes") << WholeFile::kMaxBytes << QStringLiteral("64 MB");
        QTest::addRow("kilobytes") << qint64(4096) << QStringLiteral("4 KB");
        QTest::addRow("bytes") << qint64(1500) << QStringLiteral("1500 byte");
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(WholeFile::sizeText(bytes), text);
    }
};

// The tests run with a QCoreApplication only, since no widget is needed.
QTEST_GUILESS_MAIN(TestWholeFile)
#include "TestWholeFile.moc"
