// tutelio-mkdb OUTPUT.fdb SCRIPT.sql...
//
// Builds a database file from SQL scripts with the program's own script runner: the file is created anew
// (an existing one is replaced only once the new one is complete), then each script runs in order and is
// committed. The file is owner-only, as every database file the program's connection creates: it will hold
// the persons' passwords.
#include "core/Error.h"
#include "core/FileError.h"
#include "db/Connection.h"
#include "db/ScriptRunner.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        err << "uso: tutelio-mkdb FILE.fdb SCRIPT.sql...\n";
        return 2;
    }
    const QString target = QFileInfo(args.at(0)).absoluteFilePath();
    const QString building = target + QStringLiteral(".new");
    QFile::remove(building);
    try {
        {
            db::Connection connection;
            connection.setDatabaseName(building);
            connection.create();
            db::Transaction transaction(&connection, db::Transaction::ReadWriteNowait);
            for (const QString& script : args.mid(1)) {
                db::ScriptRunner runner(&transaction);
                runner.runFile(script);
                if (transaction.isActive())
                    transaction.commit();
            }
            connection.close();
        }
        QFile::remove(target);
        if (!QFile::rename(building, target))
            throw core::Error(
                QStringLiteral("Impossibile scrivere il file \"%1\": %2.")
                    .arg(target, core::FileError::reason(target, core::FileError::Access::Write)));
    } catch (const core::Error& e) {
        QFile::remove(building);
        err << e.message() << "\n";
        if (!e.detail().isEmpty())
            err << e.detail() << "\n";
        return 1;
    }
    return 0;
}
