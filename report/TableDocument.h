#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

// One table of a document: its header row and its rows, every row as many cells as there are columns.
struct TableSheet
{
    QString name; // the sheet's name in ODS, the table's caption elsewhere
    QStringList columns;
    QList<QStringList> rows;
};

// A document made of tables: a title, lines of heading above the tables, and the tables in order.
struct TableDocument
{
    QString title;
    QStringList heading;
    QList<TableSheet> sheets;
};

} // namespace report
