// Opens the database file named on the command line from a second process and reports what happened:
// exit code 0 when it could read it, 1 with the error message on stdout otherwise. With "--signal" after the
// file, the probe sends itself SIGTERM once the database is attached, and reads it afterwards; with
// "--signal-default" it also puts SIGTERM's default action back just before attaching, as a library that
// resets the dispositions would, so that the engine's own handler meets it alone.
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Engine.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QTextStream>
#include <chrono>
#include <csignal>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    try {
        const QString signal = app.arguments().value(2);
        db::Connection connection;
        connection.setDatabaseName(app.arguments().value(1));
        if (signal == QLatin1String("--signal-default")) {
            db::Engine::master();
            std::signal(SIGTERM, SIG_DFL);
        }
        connection.open();
        // The engine answers a signal on a thread of its own, started by the first attachment, and leaves
        // no mark that could be waited for. A signal in the thread's first moments escapes it, and a read
        // before its answer succeeds whatever the answer: the probe lets the thread start, and keeps
        // reading for half a second after the signal.
        int reads = 1;
        if (signal.startsWith(QLatin1String("--signal"))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ::raise(SIGTERM);
            reads = 5;
        }
        for (int i = 0; i < reads; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            db::Transaction transaction(&connection, db::Transaction::ReadWriteNowait);
            db::Query query(&transaction);
            query.setSql("select count(*) from rdb$relations");
            query.execute();
        }
        out << "aperto\n";
        return 0;
    } catch (const core::Error& e) {
        out << e.message() << "\n";
        return 1;
    }
}
