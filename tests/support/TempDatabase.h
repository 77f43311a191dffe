#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "db/Transaction.h"

#include <QTemporaryDir>
#include <memory>

// A database file created for one test in a temporary folder, from SQL text.
class TempDatabase
{
public:
    explicit TempDatabase(const QString& script = QString(),
                          const QString& fileName = QStringLiteral("test.fdb"))
    {
        path = dir.filePath(fileName);
        db::Connection connection;
        connection.setDatabaseName(path);
        connection.create();
        if (!script.isEmpty()) {
            db::Transaction transaction(&connection, db::Transaction::ReadWriteNowait);
            db::ScriptRunner(&transaction).run(script);
            if (transaction.isActive())
                transaction.commit();
        }
        connection.close();
    }

    QTemporaryDir dir;
    QString path;
};

// An open connection with the datasets' transaction.
struct OpenDatabase
{
    explicit OpenDatabase(const QString& path)
    {
        connection.setDatabaseName(path);
        connection.open();
    }
    db::Connection connection;
    db::Transaction transaction{&connection, db::Transaction::ReadWriteNowait};
};

// What another attachment reads from the file at `path`: only committed data.
inline QList<db::Row> committedRows(const QString& path, const QString& sql)
{
    OpenDatabase other(path);
    db::Query query(&other.transaction);
    query.setSql(sql);
    query.execute();
    return query.rows();
}
