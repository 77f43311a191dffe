#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// The rows a band of a report walks, by column name (compared without regard to case). The engine reads
// through this interface only, so the program can hand it a copy of a database dataset and the tests a
// table of their own.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;
    virtual int rowCount() const = 0;
    virtual bool hasColumn(const QString& column) const = 0;
    // The value of `column` in row `row`; an invalid QVariant for a NULL or an unknown column.
    virtual QVariant value(int row, const QString& column) const = 0;
};

// A data source held in memory: the columns and the rows as values.
class ReportTable : public ReportDataSource
{
public:
    ReportTable() = default;
    explicit ReportTable(QStringList columns) : m_columns(std::move(columns)) {}

    void appendRow(QVariantList values) { m_rows.append(std::move(values)); }
    const QStringList& columns() const { return m_columns; }

    int rowCount() const override { return int(m_rows.size()); }
    bool hasColumn(const QString& column) const override { return indexOf(column) >= 0; }
    QVariant value(int row, const QString& column) const override
    {
        const int index = indexOf(column);
        if (row < 0 || row >= m_rows.size() || index < 0 || index >= m_rows[row].size())
            return {};
        return m_rows[row][index];
    }

private:
    int indexOf(const QString& column) const
    {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace report
