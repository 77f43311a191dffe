#pragma once

#include "Column.h"
#include "FbHandle.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Firebird {
class IStatement;
class IMessageMetadata;
} // namespace Firebird

namespace db {

class Transaction;

using Row = QVector<QVariant>;

// One SQL statement with ":NAME" parameters, run in a transaction (started on first use when it is not
// active). A statement that returns rows fetches all of them into memory. Values cross as QVariant: int,
// qlonglong, double, bool, QString (text and text BLOBs, Windows-1252 in the database), QByteArray (binary
// BLOBs), QDate, QTime, QDateTime; a null QVariant is SQL NULL. A date outside the years 1 to 9999 (or an
// invalid one) is refused naming its parameter. Engine errors arrive translated (Engine::toError), with the
// statement in their detail. Every engine handle the query holds is given back on every path.
class Query
{
public:
    explicit Query(Transaction* transaction);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Transaction* transaction() const { return m_transaction; }

    // Replaces the statement; parameter values whose names survive are kept.
    void setSql(const QString& sql);
    // Replaces the statement with one sent exactly as written, without ":NAME" parameters (PSQL blocks
    // and trigger bodies use ":variable" themselves).
    void setVerbatimSql(const QString& sql);
    const QString& sql() const { return m_sql; }

    void prepare();
    // Frees the prepared statement (it is prepared again on next use).
    void unprepare() noexcept;

    // Unique parameter names, upper case, in order of first use.
    QStringList parameterNames() const;
    bool hasParameter(const QString& name) const;
    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const;

    void execute();
    // Rows inserted, updated or deleted by the last execute().
    quint64 affectedRows();

    // Result columns of the prepared statement.
    const QList<Column>& columns();
    int columnIndex(const QString& name);
    const QList<Row>& rows() const { return m_rows; }
    void clearRows() { m_rows.clear(); }

    // The engine's statement type (isc_info_sql_stmt_*), after prepare.
    unsigned statementType();
    bool isDataDefinition();

    // Whether the engine can store the date: a valid one of the years 1 to 9999.
    static bool isStorableDate(const QDate& date);

private:
    void ensurePrepared();
    QByteArray buildInput(FbHandle<Firebird::IMessageMetadata>& metadata);
    Row readRow(const unsigned char* buffer);

    Transaction* m_transaction;
    QMetaObject::Connection m_closeWatch;
    QString m_sql;
    bool m_verbatim = false;
    QString m_positionalSql;
    QStringList m_positionalNames;
    QHash<QString, QVariant> m_values;

    FbHandle<Firebird::IStatement> m_statement;
    FbHandle<Firebird::IMessageMetadata> m_inputMeta;
    FbHandle<Firebird::IMessageMetadata> m_outputMeta;
    QList<Column> m_columns;
    unsigned m_type = 0;
    QList<Row> m_rows;
};

} // namespace db
