/*
 * Runs one select for a GDPR document after asking the Firebird catalogue which columns the table
 * has, and keeps the result as rows of QVariant found by column name. The constructor builds the
 * select list so that each requested column keeps its position even when absent, binds :PROJECT
 * through projectId when the text uses it, and copies every row; value and text then read by the
 * position stored in m_index.
 */
#include "RegisterRows.h"

#include "core/Error.h"
#include "data/TDMMain.h"
#include "db/Query.h"

RegisterRows::RegisterRows(TDMMain& dm, const Select& select)
{
    // An empty set means the table does not exist: the object keeps no rows and no names, so size
    // is 0 and every value reads as null.
    const QSet<QString> present = columnsOf(dm, select.table);
    if (present.isEmpty())
        return;
    QStringList expressions;
    for (const QString& column : select.columns) {
        // The position is the count of names before this insert, so the first column is 0, the
        // second 1, in the order of the select list.
        m_index.insert(column, int(m_index.size()));
        // a column an older file lacks: NULL under its name
        expressions << (present.contains(column)
                            ? select.alias + QLatin1Char('.') + column
                            : QStringLiteral("cast(null as varchar(1)) as %1").arg(column));
    }
    // An extra expression is found by what follows its last " as ", trimmed and upper-cased:
    // "p.NOME as persona" is read back as PERSONA.
    for (const QString& expression : select.extra) {
        const qsizetype as = expression.lastIndexOf(QLatin1String(" as "), -1, Qt::CaseInsensitive);
        m_index.insert(expression.mid(as + 4).trimmed().toUpper(), int(m_index.size()));
        expressions << expression;
    }
    QString sql =
        QStringLiteral("select %1 from %2").arg(expressions.join(QStringLiteral(", ")), select.from);
    if (!select.where.isEmpty())
        sql += QStringLiteral(" where ") + select.where;
    if (!select.orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + select.orderBy;
    db::Query query(&dm.DefTR);
    query.setSql(sql);
    if (query.hasParameter(QStringLiteral("PROJECT")))
        query.setParameter(QStringLiteral("PROJECT"), projectId(dm));
    query.execute();
    m_rows.reserve(query.rows().size());
    for (const db::Row& row : query.rows())
        m_rows.append(QList<QVariant>(row.begin(), row.end()));
}

QVariant RegisterRows::value(int row, const QString& column) const
{
    const auto index = m_index.constFind(column);
    // An unknown name or a row outside 0..size()-1 gives an invalid QVariant instead of an error.
    if (index == m_index.cend() || row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(*index);
}

QString RegisterRows::text(int row, const QString& column) const
{
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

int RegisterRows::projectId(TDMMain& dm)
{
    if (!dm.Projects.isActive() || dm.Projects.isEmpty())
        throw core::Error(QStringLiteral("Il database non contiene alcun progetto."));
    return dm.Projects.fieldByName(QStringLiteral("ID")).asInteger();
}

QSet<QString> RegisterRows::columnsOf(TDMMain& dm, const QString& table)
{
    db::Query probe(&dm.DefTR);
    // The catalogue pads names with blanks, hence the trim; the table name is compared exactly, so
    // it must match the name as stored in the catalogue.
    probe.setSql(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                "where RDB$RELATION_NAME = :TABLE"));
    probe.setParameter(QStringLiteral("TABLE"), table);
    probe.execute();
    QSet<QString> out;
    for (const db::Row& row : probe.rows())
        out.insert(row.value(0).toString());
    return out;
}
