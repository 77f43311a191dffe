// Opens the database file named on the command line from a second process and reports what happened:
// exit code 0 when it could read it, 1 with the error message on stdout otherwise.
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    try {
        db::Connection connection;
        connection.setDatabaseName(app.arguments().value(1));
        connection.open();
        db::Transaction transaction(&connection, db::Transaction::ReadWriteNowait);
        db::Query query(&transaction);
        query.setSql("select count(*) from rdb$relations");
        query.execute();
        out << "aperto\n";
        return 0;
    } catch (const core::Error& e) {
        out << e.message() << "\n";
        return 1;
    }
}
