#pragma once

#include "support/TempDatabase.h"

#include <QMap>
#include <QStringList>

// What a database holds, table by table, to compare across a schema update: the columns of every table of
// its own (not the system's) and the rows of those columns, ordered by ID. `database` is a file's path or a
// server's connection string, as committedRows() takes it.
using TableColumns = QMap<QString, QStringList>;
using TableRows = QMap<QString, QList<db::Row>>;

inline TableColumns columnsOf(const QString& database)
{
    TableColumns columns;
    const QList<db::Row> rows = committedRows(
        database, "select trim(F.RDB$RELATION_NAME), trim(F.RDB$FIELD_NAME) from RDB$RELATION_FIELDS F "
                  "join RDB$RELATIONS R on R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
                  "where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0 and R.RDB$VIEW_BLR is null "
                  "order by 1, F.RDB$FIELD_POSITION");
    for (const db::Row& row : rows)
        columns[row.at(0).toString()] << row.at(1).toString();
    return columns;
}

// The rows of `columns` in `database`; a table or column it lacks fails the query.
inline TableRows rowsOf(const QString& database, const TableColumns& columns)
{
    TableRows rows;
    for (auto table = columns.begin(); table != columns.end(); ++table) {
        QStringList quoted;
        for (const QString& column : table.value())
            quoted << QLatin1Char('"') + column + QLatin1Char('"');
        rows[table.key()] = committedRows(
            database, QStringLiteral("select %1 from %2 order by ID").arg(quoted.join(", "), table.key()));
    }
    return rows;
}
