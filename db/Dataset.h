#pragma once

#include "Column.h"
#include "Query.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace db {

class Transaction;
class Dataset;

// A column of an open dataset: what the engine reports plus what the program adds (caption, required mark,
// display format). Caption, required mark and display format are set by column name, before or after open.
struct FieldDef
{
    Column column;
    QString caption; // empty: the column's name is shown
    bool required = false;
    QString displayFormat;

    QString displayName() const { return caption.isEmpty() ? column.name : caption; }
};

// A light handle on one column of a dataset's current row.
class Field
{
public:
    Field(Dataset* dataset, int index) : m_dataset(dataset), m_index(index) {}

    const FieldDef& def() const;
    QString name() const;
    bool isNull() const;
    QVariant value() const;
    QString asString() const; // a NULL reads as ""
    int asInteger() const;    // a NULL reads as 0
    QDate asDate() const;
    QDateTime asDateTime() const;

    void setValue(const QVariant& value);
    void setAsString(const QString& value) { setValue(value); }
    void setAsInteger(int value) { setValue(value); }
    void setAsDate(const QDate& value) { setValue(value.isValid() ? QVariant(value) : QVariant()); }
    void clear() { setValue(QVariant()); }

private:
    Dataset* m_dataset;
    int m_index;
};

// Rows of a select held in memory, with a current row and the states browse, edit and insert.
//
// Edits go to the current row's buffer and reach the database on post() through the insert or update
// statement, whose ":NAME" parameters take the row's values and ":OLD_NAME" the values the row had when
// it was read; delete uses the delete statement the same way. Parameters of the select that are named like
// a column of the master dataset take that column's value from the master's current row.
//
// Rules: a required column left NULL, or holding text of blanks only, is refused on post with an Italian
// message naming its caption; an empty text is stored as NULL. Refused when set, naming the caption: text
// longer than its column or outside Windows-1252, a number that is not whole or lies outside the column's
// SMALLINT, INTEGER or BIGINT range, a date that is invalid or outside the years 1 to 9999.
// Moving to another row, append() and refresh() post a pending edit first, as a data-aware form expects.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };
    Q_ENUM(State)

    using Handler = std::function<void(Dataset&)>;

    Dataset(const QString& name, Transaction* transaction, QObject* parent = nullptr);
    ~Dataset() override;

    Transaction* transaction() const { return m_transaction; }

    void setSelectSql(const QString& sql);
    QString selectSql() const;
    void setInsertSql(const QString& sql) { m_insertSql = sql; }
    const QString& insertSql() const { return m_insertSql; }
    void setUpdateSql(const QString& sql) { m_updateSql = sql; }
    void setDeleteSql(const QString& sql) { m_deleteSql = sql; }
    // The row as the database holds it now ("select ... where ID = :OLD_ID"), read when an update touched
    // no row, to tell the user whether another user deleted it or changed it since it was read. It pairs
    // with an update that touches the row only while every column the refresh reads still holds its
    // ":OLD_" value; such an update checks and writes in one statement, taking no lock beforehand. Without
    // it an update that touches no row is refused with a general message.
    void setRefreshSql(const QString& sql) { m_refreshSql = sql; }

    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const;

    // When the master's current row changes, an open dataset posts its pending edit and reads its rows for
    // the new master row. A refused post reaches the standard error box; the dataset then stays in edit on
    // the rows it had, so that the edit can be completed or cancelled. When the master closes, the dataset
    // closes too and its pending edit is dropped, never posted.
    void setMaster(Dataset* master);
    Dataset* master() const { return m_master; }

    void setFieldCaption(const QString& field, const QString& caption);
    void setFieldRequired(const QString& field, bool required);
    void setFieldDisplayFormat(const QString& field, const QString& format);

    // Opening and closing. Opening a dataset starts its transaction when it is not active.
    void open();
    void close();
    bool isActive() const { return m_state != Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }

    // Navigation.
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    int currentRow() const { return m_current; }

    // Columns.
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    const FieldDef& fieldDef(int index) const { return m_fields.at(index); }
    Field field(int index);
    Field fieldByName(const QString& name);
    QVariant value(int row, int column) const;

    // Editing.
    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    // Reads the rows again, keeping the current position where possible.
    void refresh();

    const QString& name() const { return m_name; }

    // Events (the data module's rules). A handler that throws stops the operation: beforeDelete cancels
    // the delete; afterPost runs after the row has reached the database.
    Handler afterOpen, afterClose, onNewRecord, afterInsert, beforePost, afterPost, beforeDelete, afterDelete;

signals:
    void stateChanged(Dataset::State state);
    // The set of rows changed as a whole (open, close, refresh).
    void rowsReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    // A value of the row changed (an edit, a post, a cancel).
    void rowChanged(int row);
    void currentChanged(int row);

private:
    friend class Field;
    void setFieldValue(int index, const QVariant& value);
    QVariant fieldValue(int index) const;
    void setState(State state);
    void bindMasterParameters(Query& query);
    void takeReturnedValues();
    void bind(Query& query, const Row& values, const Row& original) const;
    void runWrite(const QString& sql, const Row& values, const Row& original);
    [[noreturn]] void explainUntouchedRow();
    void checkRequired() const;
    void checkActive(const char* operation) const;
    void checkBrowseMode();
    void setCurrent(int row);
    void masterScrolled();
    void applyFieldSettings(FieldDef& def) const;

    QString m_name;
    Transaction* m_transaction;
    std::unique_ptr<Query> m_select;
    QString m_insertSql, m_updateSql, m_deleteSql, m_refreshSql;
    std::unique_ptr<Query> m_write; // the last insert, update or delete, kept prepared
    QHash<QString, QVariant> m_parameters;
    QPointer<Dataset> m_master;
    QMetaObject::Connection m_masterWatch;

    struct FieldSettings
    {
        QString caption;
        bool required = false;
        QString displayFormat;
    };
    QHash<QString, FieldSettings> m_settings; // by upper-case column name

    QList<FieldDef> m_fields;
    QList<Row> m_rows;
    Row m_original; // the current row as read, while editing
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = Inactive;
};

} // namespace db
