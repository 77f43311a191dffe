/*
 * Holds the rows of a select query in memory, with a current row, a state (Inactive, Browse, Edit,
 * Insert) and statements that write changes back. A Field is only a dataset pointer and a column
 * index, so it reads and writes whatever row is current when it is used. Editing starts with
 * edit() or append(), changes the in-memory row through setFieldValue(), which checks and converts
 * each value, and ends with post(), which runs the insert or update SQL, or with cancel(). Moving
 * the cursor posts a pending edit first. A detail dataset reopens whenever its master's current
 * row changes, and takes its parameters from the master's fields.
 */
#include "Dataset.h"

#include "DbError.h"
#include "Transaction.h"
#include "core/ErrorReport.h"
#include "core/Text1252.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace db {

namespace {

// The value for an integer column, refused unless it is a whole number within the column's SQL type:
// converted blindly, 4294967352 would reach an INTEGER column as 56. Numbers given as text are held to the
// same rule.
qint64 integerFor(const FieldDef& def, const QVariant& value)
{
    // Both lambdas build the error without throwing it, so each check below reads as `throw
    // notInteger()` and the message is formatted only when it is needed.
    const auto notInteger = [&] {
        return DbError(
            QStringLiteral("Il valore di \"%1\" deve essere un numero intero.").arg(def.displayName()));
    };
    const auto outOfRange = [&] {
        return DbError(QStringLiteral("Il valore di \"%1\" è fuori dall'intervallo ammesso (da %2 a %3).")
                           .arg(def.displayName())
                           .arg(def.column.minimum)
                           .arg(def.column.maximum));
    };
    qint64 n = 0;
    // Doubles must be finite and whole, unsigned values must fit qint64, and text is parsed after
    // trimming. Every other type goes through QVariant's own conversion.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // For example 2.5, NaN and infinity are all refused as not whole numbers before any cast.
        if (!std::isfinite(d) || std::trunc(d) != d)
            throw notInteger();
        // 0x1p63 is 2^63. Casting a double at or past it to qint64 is undefined, so the range is
        // checked first. -2^63 itself is representable and passes.
        if (d < -0x1p63 || d >= 0x1p63)
            throw outOfRange();
        n = static_cast<qint64>(d);
        break;
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // 2^63 held as unsigned would wrap to a negative qint64 if cast without this check.
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw outOfRange();
        n = static_cast<qint64>(u);
        break;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // toLongLong fails both on overflow and on stray characters. The regex below tells them
        // apart: "99999999999999999999" is out of range, while "12a" is not an integer.
        n = text.toLongLong(&ok);
        if (!ok) {
            // Digits that overflow even a 64-bit number are a number out of range, not a typing error.
            static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
            throw digits.match(text).hasMatch() ? outOfRange() : notInteger();
        }
        break;
    }
    default: {
        bool ok = false;
        n = value.toLongLong(&ok);
        if (!ok)
            throw notInteger();
        break;
    }
    }
    // The range applies only when the column carries one (minimum below maximum). With both bounds
    // 0 nothing is checked. For a SMALLINT column, -32768 to 32767, 40000 is refused here.
    if (def.column.minimum < def.column.maximum && (n < def.column.minimum || n > def.column.maximum))
        throw outOfRange();
    return n;
}

// A required text of blanks only shows as empty wherever it is printed, so it is refused like an empty one.
bool isBlank(const QVariant& value)
{
    // Only strings are trimmed, so an integer 0 or a false boolean is never blank, while NULL is
    // blank for every kind.
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

} // namespace

// Looked up on each call, so the definition is the one the dataset holds now, as rebuilt by its
// last open().
const FieldDef& Field::def() const
{
    return m_dataset->fieldDef(m_index);
}

QString Field::name() const
{
    return def().column.name;
}

bool Field::isNull() const
{
    return m_dataset->fieldValue(m_index).isNull();
}

QVariant Field::value() const
{
    return m_dataset->fieldValue(m_index);
}

// NULL gives an empty string and dates print as day/month/year. Everything else uses QVariant's
// string conversion.
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

// NULL reads as 0 rather than throwing. A non-NULL value that does not convert to int throws and
// names the field.
int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const int result = v.toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Il valore di \"%1\" non è un numero intero.").arg(def().displayName()));
    return result;
}

// A timestamp gives its date part. Anything else goes through toDate(), which yields an invalid
// QDate for NULL.
QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

// A plain date becomes midnight of that day, so date columns can be read where a timestamp is
// expected.
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

// Throws unless the dataset is in Edit or Insert state, because setFieldValue() checks
// isEditing().
void Field::setValue(const QVariant& value)
{
    m_dataset->setFieldValue(m_index, value);
}

// The select query shares the dataset's transaction. The write query is created on first use in
// runWrite().
Dataset::Dataset(const QString& name, Transaction* transaction, QObject* parent)
    : QObject(parent), m_name(name), m_transaction(transaction),
      m_select(std::make_unique<Query>(transaction))
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setSelectSql(const QString& sql)
{
    m_select->setSql(sql);
}

QString Dataset::selectSql() const
{
    return m_select->sql();
}

void Dataset::setParameter(const QString& name, const QVariant& value)
{
    // Names are stored upper-case, so setParameter("id") and parameter("ID") reach the same value.
    m_parameters.insert(name.toUpper(), value);
}

QVariant Dataset::parameter(const QString& name) const
{
    return m_parameters.value(name.toUpper());
}

void Dataset::setMaster(Dataset* master)
{
    // The previous master's connection is dropped first, so a dataset follows at most one master.
    // Passing nullptr simply detaches it.
    QObject::disconnect(m_masterWatch);
    m_master = master;
    // Reported inside the slot: a refused post of this dataset's pending edit must not unwind through the
    // master's signal, or the receivers after this one would never learn that the master moved.
    if (master)
        m_masterWatch =
            connect(master, &Dataset::currentChanged, this, core::guarded([this] { masterScrolled(); }));
}

// Reopening rebinds the parameters to the master's new row. A pending edit is posted first; if
// that post throws, the dataset is neither closed nor reopened.
void Dataset::masterScrolled()
{
    if (!isActive())
        return;
    // A master that closes takes its details with it, and their pending edits: closing never saves as a
    // side effect. Whoever closes decides first what happens to an edit (TWinMain::settlePendingEdits).
    if (!m_master->isActive()) {
        close();
        return;
    }
    checkBrowseMode();
    close();
    open();
}

void Dataset::setFieldCaption(const QString& field, const QString& caption)
{
    // Settings are kept by upper-case column name so that open(), which rebuilds the field
    // definitions, can apply them again. The live definition is also updated when the column
    // already exists.
    m_settings[field.toUpper()].caption = caption;
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[i].caption = caption;
}

void Dataset::setFieldRequired(const QString& field, bool required)
{
    m_settings[field.toUpper()].required = required;
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[i].required = required;
}

void Dataset::setFieldDisplayFormat(const QString& field, const QString& format)
{
    m_settings[field.toUpper()].displayFormat = format;
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[i].displayFormat = format;
}

// A column with a settings entry takes all three values from it. Setting only a caption therefore
// also applies the entry's default required flag and format.
void Dataset::applyFieldSettings(FieldDef& def) const
{
    const auto it = m_settings.constFind(def.column.name.toUpper());
    if (it == m_settings.constEnd())
        return;
    def.caption = it->caption;
    def.required = it->required;
    def.displayFormat = it->displayFormat;
}

void Dataset::bindMasterParameters(Query& query)
{
    // Each parameter is taken from an explicit dataset parameter if there is one, otherwise from
    // the same-named field of an open, non-empty master's current row, otherwise NULL.
    for (const QString& name : query.parameterNames()) {
        if (m_parameters.contains(name)) {
            query.setParameter(name, m_parameters.value(name));
            continue;
        }
        if (m_master && m_master->isActive() && m_master->hasField(name) && !m_master->isEmpty()) {
            query.setParameter(name, m_master->fieldByName(name).value());
            continue;
        }
        query.setParameter(name, QVariant());
    }
}

// Does nothing when already open. Parameters are bound before execution, and column settings are
// applied to each new field definition.
void Dataset::open()
{
    if (isActive())
        return;
    if (m_select->sql().trimmed().isEmpty())
        throw DbError(QStringLiteral("Nessuna istruzione di selezione per %1.").arg(m_name));
    bindMasterParameters(*m_select);
    m_select->execute();
    m_fields.clear();
    for (const Column& column : m_select->columns()) {
        FieldDef def;
        def.column = column;
        applyFieldSettings(def);
        m_fields.append(def);
    }
    m_rows = m_select->rows();
    // The query's copy of the rows is dropped after they are taken, so the result is held only by
    // the dataset.
    m_select->clearRows();
    // The cursor starts on the first row, or at -1 when there are none. bof is always true after
    // opening, and eof is true only for an empty result.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setState(Browse);
    emit rowsReset();
    emit currentChanged(m_current);
    if (afterOpen)
        afterOpen(*this);
}

// Drops the rows and any pending edit without posting. The field definitions stay until the next
// open().
void Dataset::close()
{
    if (!isActive())
        return;
    m_rows.clear();
    m_original.clear();
    m_current = -1;
    m_bof = m_eof = true;
    setState(Inactive);
    emit rowsReset();
    emit currentChanged(-1);
    if (afterClose)
        afterClose(*this);
}

void Dataset::setState(State state)
{
    // stateChanged is emitted only on a real change, so setting the same state twice is silent.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::checkActive(const char* operation) const
{
    if (!isActive())
        throw DbError(QStringLiteral("Impossibile eseguire l'operazione (%1): il dataset %2 non è aperto.")
                          .arg(QString::fromLatin1(operation), m_name));
}

// Called before navigation. If post() throws, the caller stops there, so the cursor stays put and
// the edit remains pending.
void Dataset::checkBrowseMode()
{
    if (isEditing())
        post();
}

// Only the index changes here; each caller sets bof and eof itself.
void Dataset::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentChanged(row);
}

void Dataset::first()
{
    checkActive("first");
    checkBrowseMode();
    setCurrent(m_rows.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

// On an empty dataset the current row becomes -1, and bof and eof are both true.
void Dataset::last()
{
    checkActive("last");
    checkBrowseMode();
    setCurrent(static_cast<int>(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void Dataset::next()
{
    checkActive("next");
    checkBrowseMode();
    // At the last row the cursor stays where it is and only eof is set. For example, with 3 rows
    // at index 2, eof becomes true and the current row stays 2.
    if (m_current + 1 < m_rows.size()) {
        setCurrent(m_current + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkActive("prior");
    checkBrowseMode();
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

void Dataset::moveTo(int row)
{
    checkActive("moveTo");
    // The early return comes before checkBrowseMode(), so moving to the row already current never
    // posts the edit.
    if (m_rows.isEmpty() || row == m_current)
        return;
    checkBrowseMode();
    // Out-of-range rows are clamped: row 10 of 4 rows lands on 3. bof and eof are cleared even
    // when the move lands on an end.
    setCurrent(qBound(0, row, static_cast<int>(m_rows.size()) - 1));
    m_bof = m_eof = false;
}

int Dataset::fieldIndex(const QString& name) const
{
    // The search is linear and case-insensitive. With duplicate column names, the first one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).column.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Dataset::field(int index)
{
    if (index < 0 || index >= m_fields.size())
        throw DbError(QStringLiteral("Colonna %1 inesistente nel dataset %2.").arg(index).arg(m_name));
    return Field(this, index);
}

Field Dataset::fieldByName(const QString& name)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Campo %1 non trovato nel dataset %2.").arg(name, m_name));
    return Field(this, index);
}

QVariant Dataset::value(int row, int column) const
{
    // Out-of-range positions give an invalid QVariant rather than an error.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_rows.at(row).value(column);
}

QVariant Dataset::fieldValue(int index) const
{
    // With no current row, every field reads as an invalid, and therefore null, QVariant.
    if (m_current < 0 || m_current >= m_rows.size())
        return QVariant();
    return m_rows.at(m_current).value(index);
}

void Dataset::setFieldValue(int index, const QVariant& value)
{
    if (!isEditing())
        throw DbError(QStringLiteral("Il dataset %1 non è in modifica.").arg(m_name));
    const FieldDef& def = m_fields.at(index);
    QVariant stored;
    // A null or invalid value is stored as NULL for every kind. Otherwise each column kind
    // converts and checks the value, throwing before anything is stored.
    if (!value.isNull() && value.isValid()) {
        switch (def.column.kind) {
        case Column::Text:
        case Column::Memo: {
            const QString text = value.toString();
            if (text.isEmpty())
                break; // empty text is stored as NULL
            // Length applies only to Text columns and counts QString units: with a length of 10,
            // an 11-character text is refused.
            if (def.column.kind == Column::Text && def.column.length > 0 && text.size() > def.column.length)
                throw DbError(QStringLiteral("Il testo di \"%1\" è troppo lungo: sono ammessi al massimo %2 "
                                             "caratteri.")
                                  .arg(def.displayName())
                                  .arg(def.column.length));
            // Accepted only when core::Text1252::canEncode() allows every character of the text.
            if (!core::Text1252::canEncode(text))
                throw DbError(
                    QStringLiteral("Il testo di \"%1\" contiene caratteri non ammessi (sono accettati "
                                   "solo i caratteri dell'alfabeto latino occidentale).")
                        .arg(def.displayName()));
            stored = text;
            break;
        }
        case Column::Integer:
        case Column::BigInt: {
            const qint64 n = integerFor(def, value);
            // An Integer column (SMALLINT, INTEGER) holds what an int holds.
            stored = def.column.kind == Column::Integer ? QVariant(int(n)) : QVariant(qlonglong(n));
            break;
        }
        case Column::Float: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok)
                throw DbError(
                    QStringLiteral("Il valore di \"%1\" deve essere un numero.").arg(def.displayName()));
            stored = d;
            break;
        }
        case Column::Date: {
            // A timestamp passed to a date column keeps only its date part.
            const QDate d =
                value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
            if (!d.isValid())
                throw DbError::invalidDate(def.displayName());
            // A date that is valid but not storable gets its own message, distinct from a
            // malformed one.
            if (!Query::isStorableDate(d))
                throw DbError::dateOutOfRange(def.displayName());
            stored = d;
            break;
        }
        case Column::Timestamp: {
            // A plain date passed to a timestamp column becomes midnight of that day.
            const QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                    : value.toDateTime();
            if (!dt.isValid())
                throw DbError::invalidDate(def.displayName());
            if (!Query::isStorableDate(dt.date()))
                throw DbError::dateOutOfRange(def.displayName());
            stored = dt;
            break;
        }
        default:
            // Boolean, Time, Binary and Other values are stored exactly as given, without
            // conversion.
            stored = value;
            break;
        }
    }
    // Only the in-memory row changes. Nothing reaches the database until post().
    m_rows[m_current][index] = stored;
    emit rowChanged(m_current);
}

void Dataset::append()
{
    checkActive("append");
    // A pending edit on another row is posted before the new row is added at the end.
    checkBrowseMode();
    m_original.clear();
    // The new row holds one null value per field.
    m_rows.append(Row(static_cast<qsizetype>(m_fields.size())));
    const int row = static_cast<int>(m_rows.size()) - 1;
    emit rowInserted(row);
    setCurrent(row);
    m_bof = m_eof = false;
    setState(Insert);
    if (onNewRecord) {
        try {
            onNewRecord(*this);
        } catch (...) {
            cancel();
            // If onNewRecord throws, the half-made row is removed and the error still reaches the
            // caller.
            throw;
        }
    }
    if (afterInsert)
        afterInsert(*this);
}

void Dataset::edit()
{
    checkActive("edit");
    if (isEditing())
        return;
    // Editing an empty dataset starts an insert instead, so while editing there is always a
    // current row to write into.
    if (m_rows.isEmpty()) {
        append();
        return;
    }
    // This snapshot lets cancel() restore the row and lets the update's OLD_ parameters find the
    // row as it was read.
    m_original = m_rows.at(m_current);
    setState(Edit);
}

void Dataset::checkRequired() const
{
    const Row& row = m_rows.at(m_current);
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef& def = m_fields.at(i);
        if (def.required && isBlank(row.value(i)))
            throw DbError(QStringLiteral("Il campo \"%1\" deve essere compilato.").arg(def.displayName()));
    }
}

void Dataset::runWrite(const QString& sql, const Row& values, const Row& original)
{
    // An empty statement means this operation is not offered for this dataset.
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Il dataset %1 non può essere modificato.").arg(m_name));
    // The write query is created once and reused, with new SQL set on each call.
    if (!m_write)
        m_write = std::make_unique<Query>(m_transaction);
    m_write->setSql(sql);
    bind(*m_write, values, original);
    m_write->execute();
}

// ":NAME" takes the column's value, ":OLD_NAME" the column's value as read, any other name the dataset's
// parameter.
void Dataset::bind(Query& query, const Row& values, const Row& original) const
{
    for (const QString& name : query.parameterNames()) {
        int column = fieldIndex(name);
        if (column >= 0) {
            query.setParameter(name, values.value(column));
            continue;
        }
        // The OLD_ prefix is tried only when the whole name is not a column, so a column actually
        // named OLD_X binds its own value.
        if (name.startsWith(QLatin1String("OLD_"))) {
            column = fieldIndex(name.mid(4));
            if (column >= 0) {
                query.setParameter(name, original.value(column));
                continue;
            }
        }
        if (m_parameters.contains(name)) {
            query.setParameter(name, m_parameters.value(name));
            continue;
        }
        // Unlike bindMasterParameters, a name no source knows throws instead of binding NULL.
        throw DbError(QStringLiteral("Parametro %1 sconosciuto nel dataset %2.").arg(name, m_name));
    }
}

// Two users on one database: the edit was made on the row as read, and another user may have changed it
// since. The update matched no row; the row as it is now says why. Their committed change is never
// overwritten unseen: the post is refused, and the row as it is now becomes the row the edit started from,
// so that cancelling shows the other user's values and posting again deliberately writes over them.
void Dataset::explainUntouchedRow()
{
    Query query(m_transaction);
    query.setSql(m_refreshSql);
    // Binding the original row for both roles makes the refresh look up the row by its keys as
    // they were read.
    bind(query, m_original, m_original);
    query.execute();
    if (query.rows().isEmpty())
        throw DbError(QStringLiteral("Un altro utente ha eliminato questi dati dopo che sono stati letti: la "
                                     "modifica non può essere salvata.\nAnnullare la modifica."));
    const Row& current = query.rows().constFirst();
    const QList<Column>& columns = query.columns();
    for (qsizetype i = 0; i < columns.size() && i < current.size(); ++i) {
        const int column = fieldIndex(columns.at(i).name);
        // Only columns the dataset also has are copied into the original row.
        if (column >= 0 && column < m_original.size())
            m_original[column] = current.at(i);
    }
    // Even when the values read now equal those read before (changed and changed back in between), the
    // row the update looked for was not there: refusing is right, and posting again succeeds.
    throw DbError(QStringLiteral(
        "Un altro utente ha modificato questi dati dopo che sono stati letti: le modifiche non sono state "
        "salvate.\nPer sovrascrivere i dati dell'altro utente con le proprie modifiche, confermarle di "
        "nuovo; per vedere i dati dell'altro utente, annullare la modifica."));
}

void Dataset::post()
{
    checkActive("post");
    if (!isEditing())
        return;
    // beforePost may change values or throw. Required fields are checked after it, so its changes
    // count.
    if (beforePost)
        beforePost(*this);
    checkRequired();
    const Row& row = m_rows.at(m_current);
    if (m_state == Insert) {
        // An inserted row has no earlier state, so its own values also serve as the OLD_ values.
        runWrite(m_insertSql, row, row);
        takeReturnedValues();
    } else {
        runWrite(m_updateSql, row, m_original);
        // An update that finds no row means another transaction deleted or changed it: the edit would be
        // lost without a word, so it is refused and the row stays in edit.
        if (m_write->affectedRows() == 0 && !m_refreshSql.isEmpty())
            explainUntouchedRow();
        // Without refresh SQL the reason cannot be found, so a general message is given. The row
        // stays in edit either way.
        if (m_write->affectedRows() == 0)
            throw DbError(
                QStringLiteral("Il record non esiste più nel database: è stato eliminato o modificato "
                               "altrove. Annullare la modifica e aggiornare i dati."));
    }
    // The original is dropped only after a successful write. Any throw above leaves the edit
    // pending.
    m_original.clear();
    setState(Browse);
    emit rowChanged(m_current);
    if (afterPost)
        afterPost(*this);
}

void Dataset::takeReturnedValues()
{
    // "insert ... returning ID" hands back what triggers filled in; without it the row would keep a NULL
    // key and a later update or delete of it would match nothing.
    if (m_write->rows().isEmpty())
        return;
    const Row& returned = m_write->rows().constFirst();
    const QList<Column>& columns = m_write->columns();
    Row& row = m_rows[m_current];
    for (qsizetype i = 0; i < columns.size() && i < returned.size(); ++i) {
        const int column = fieldIndex(columns.at(i).name);
        if (column >= 0)
            row[column] = returned.at(i);
    }
}

void Dataset::cancel()
{
    // In Insert state the appended row is discarded. Cancel does nothing in Browse state.
    if (m_state == Insert) {
        const int row = m_current;
        m_rows.removeAt(row);
        emit rowRemoved(row);
        // Setting -1 first makes setCurrent() emit currentChanged even when the new index equals
        // the removed one. For example, 5 rows inserting at index 4 leaves 4 rows with index 3
        // current.
        m_current = -1;
        setState(Browse);
        setCurrent(qMin(row, static_cast<int>(m_rows.size()) - 1));
        m_eof = m_rows.isEmpty();
    } else if (m_state == Edit) {
        m_rows[m_current] = m_original;
        m_original.clear();
        setState(Browse);
        emit rowChanged(m_current);
    }
}

void Dataset::remove()
{
    checkActive("delete");
    // A row still being inserted is not in the database yet, so deleting it is just a cancel.
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (m_rows.isEmpty())
        throw DbError(QStringLiteral("Nessun record da eliminare."));
    if (beforeDelete)
        beforeDelete(*this);
    // During an edit, the delete binds the values as read, so the pending changes cannot pick a
    // different row.
    const Row original = m_state == Edit ? m_original : m_rows.at(m_current);
    // The database delete runs first. If it throws, the row stays in memory and the state does not
    // change.
    runWrite(m_deleteSql, original, original);
    const int row = m_current;
    m_rows.removeAt(row);
    m_original.clear();
    emit rowRemoved(row);
    m_current = -1;
    setState(Browse);
    setCurrent(qMin(row, static_cast<int>(m_rows.size()) - 1));
    m_eof = m_rows.isEmpty();
    if (afterDelete)
        afterDelete(*this);
}

void Dataset::refresh()
{
    checkActive("refresh");
    // A pending edit is posted first, because the reload replaces the rows and would otherwise
    // drop it.
    checkBrowseMode();
    const int row = m_current;
    bindMasterParameters(*m_select);
    m_select->execute();
    m_rows = m_select->rows();
    m_select->clearRows();
    // The position is kept by index, not by key, and clamped. For example, index 7 with 5 rows now
    // becomes 4. The field definitions are kept from open().
    m_current = -1;
    emit rowsReset();
    setCurrent(m_rows.isEmpty() ? -1 : qBound(0, row, static_cast<int>(m_rows.size()) - 1));
    m_bof = false;
    m_eof = m_rows.isEmpty();
}

} // namespace db
