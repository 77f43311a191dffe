#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDMMain;

// Rows read for the GDPR documents with a query of their own in the data module's transaction (posted rows
// not yet committed included), by column name. A database of an earlier schema is read as it is: a column
// it lacks reads as NULL, a table it lacks as no rows, so an older file gives the documents with the new
// items empty instead of an engine error.
class RegisterRows
{
public:
    // `columns` are "ALIAS.COLUMN" of `table` (the query's alias of it) or any other expression; the select
    // is "select <columns> from <from> [where <where>] [order by <orderBy>]" with :PROJECT as the current
    // project's key.
    struct Select
    {
        QString table, alias;
        QStringList columns; // of `table`, without alias, in the order of the result
        QStringList extra;   // further expressions as they are (joined tables), named by their AS
        QString from, where, orderBy;
    };

    RegisterRows(TDMMain& dm, const Select& select);

    int size() const { return int(m_rows.size()); }
    QVariant value(int row, const QString& column) const;
    // The value as text, trimmed; "" for NULL.
    QString text(int row, const QString& column) const;

    // The key of the current project (Projects' current row); core::Error when there is none.
    static int projectId(TDMMain& dm);
    // The columns of `table` in the open database ("" when there is no such table).
    static QSet<QString> columnsOf(TDMMain& dm, const QString& table);

private:
    QHash<QString, int> m_index;
    QList<QList<QVariant>> m_rows;
};
