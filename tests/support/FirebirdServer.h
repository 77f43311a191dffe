#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

// A Firebird 3 server of the test's own: Debian's /usr/sbin/firebird (package firebird3.0-server), started
// on 127.0.0.1 at a free port with a lock folder of its own, and stopped when the object goes. The package's
// start script does not run in a container, so the test starts the server itself; the SYSDBA password is the
// one the package wrote to /etc/firebird/3.0/SYSDBA.password. Its databases live in a temporary folder.
//
//     FirebirdServer server;
//     if (!server.start())
//         QSKIP(qPrintable(server.whyNot()));
class FirebirdServer
{
public:
    static constexpr const char* kProgram = "/usr/sbin/firebird";
    static constexpr const char* kPasswordFile = "/etc/firebird/3.0/SYSDBA.password";

    ~FirebirdServer() { stop(); }

    // True once the server accepts connections; false with whyNot() set when it cannot run here.
    bool start()
    {
        if (!QFile::exists(QString::fromLatin1(kProgram)))
            return fail(QStringLiteral("%1 manca: installare il pacchetto firebird3.0-server").arg(kProgram));
        QFile secrets(QString::fromLatin1(kPasswordFile));
        if (!secrets.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1 non è leggibile (serve root): %2").arg(kPasswordFile, secrets.errorString()));
        static const QRegularExpression line(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?\\s*$"),
                                             QRegularExpression::MultilineOption);
        m_password = line.match(QString::fromUtf8(secrets.readAll())).captured(1);
        if (m_password.isEmpty())
            return fail(QStringLiteral("%1 non contiene ISC_PASSWORD").arg(kPasswordFile));
        m_port = freePort();
        if (m_port <= 0)
            return fail(QStringLiteral("nessuna porta libera su 127.0.0.1"));
        QDir(m_dir.path()).mkpath(QStringLiteral("lock"));
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // a test killed before it could stop its server takes the server with it
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QString::fromLatin1(kProgram), {QStringLiteral("-p"), QString::number(m_port)});
        if (!m_process.waitForStarted(10000))
            return fail(QStringLiteral("%1 non parte: %2").arg(kProgram, m_process.errorString()));
        for (int i = 0; i < 200; ++i) {
            if (accepts())
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return fail(QStringLiteral("%1 è terminato: %2").arg(kProgram, QString::fromLocal8Bit(m_process.readAll())));
            QThread::msleep(50);
        }
        return fail(QStringLiteral("%1 non risponde sulla porta %2").arg(kProgram).arg(m_port));
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    const QString& whyNot() const { return m_whyNot; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }
    QString user() const { return QStringLiteral("SYSDBA"); }
    const QString& password() const { return m_password; }

    // A path in the server's own folder, and the name the engine gives the database there.
    QString path(const QString& fileName) const { return m_dir.filePath(QStringLiteral("data/") + fileName); }
    QString name(const QString& fileName) const { return address() + QLatin1Char(':') + path(fileName); }

    // Copies a local database file into the server's folder, as `fileName`; returns the server path.
    QString place(const QString& localFile, const QString& fileName)
    {
        const QString target = path(fileName);
        QFile::remove(target);
        if (!QFile::copy(localFile, target))
            qFatal("cannot copy %s", qPrintable(localFile));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // A port nobody listens on now (for a server that cannot be reached, too).
    static int freePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0)
            return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = -1;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(s);
        return port;
    }

private:
    bool fail(const QString& why)
    {
        m_whyNot = QStringLiteral("Server Firebird non disponibile: ") + why;
        stop();
        return false;
    }

    bool accepts() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return ok;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_password, m_whyNot;
    int m_port = 0;
};
