#pragma once

#include <QString>

namespace db {

// What the engine says about one result column.
struct Column
{
    enum Kind
    {
        Integer,
        BigInt,
        Float,
        Boolean,
        Text,
        Memo,
        Binary,
        Date,
        Time,
        Timestamp,
        Other
    };

    QString name;     // the column's name in the result (its alias when it has one)
    QString field;    // the underlying table column, empty for an expression
    QString relation; // the table or view, empty for an expression
    Kind kind = Other;
    int length = 0; // text: the most characters it holds (single-byte text); 0 when unbounded
    int scale = 0;
    bool nullable = true;
    // Integer and BigInt: the range of the column's SQL type (SMALLINT, INTEGER, BIGINT); both 0 otherwise.
    qint64 minimum = 0;
    qint64 maximum = 0;
};

} // namespace db
