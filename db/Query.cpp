/*
 * Runs one SQL statement through the Firebird interfaces on behalf of a Transaction. setSql
 * rewrites ":NAME" markers into positional ones, and ensurePrepared prepares the statement lazily,
 * caching its input and output metadata, a Column list and the statement type. execute then builds
 * an input message from the stored QVariant values, runs the statement and turns each output
 * message into a Row. The prepared state is set together in ensurePrepared and dropped together in
 * unprepare, which also runs when the connection signals it is about to close. Parameter values
 * outlive re-preparation, and BLOB contents are read and written by helpers inside the query's
 * transaction.
 */
#include "Query.h"

#include "Connection.h"
#include "DbError.h"
#include "SqlParameters.h"
#include "Status.h"
#include "Transaction.h"
#include "core/Text1252.h"

#include <QDateTime>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace db {

namespace {

// Character-set ids as the engine reports them: NONE, OCTETS and UTF8. Any other id is decoded as
// Windows-1252 text.
constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUtf8 = 4;
// Day 0 of the engine's date fields. An ISC_DATE is the signed day count from here, so 1858-11-18
// is 1 and 1858-11-16 is -1.
const QDate kEngineEpoch(1858, 11, 17);
constexpr unsigned kTimeUnitsPerMs = 10; // ISC_TIME counts 1/10000 s

// Only UTF8 is decoded as UTF-8. Every other character set, NONE included, goes through
// Windows-1252 decoding.
QString decodeText(const char* data, int length, int charset)
{
    const QByteArray bytes(data, length);
    if (charset == kCharsetUtf8)
        return QString::fromUtf8(bytes);
    return core::Text1252::decode(bytes);
}

// Takes a type whose nullable bit is already masked off. A negative scale turns an exact integer
// into Float, so SQL_LONG with scale -2 is Float. BLOB sub-type 1 is Memo, and every other
// sub-type is Binary.
Column::Kind kindOf(unsigned type, int subType, int scale)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
        return scale < 0 ? Column::Float : Column::Integer;
    case SQL_INT64:
        return scale < 0 ? Column::Float : Column::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Column::Float;
    case SQL_BOOLEAN:
        return Column::Boolean;
    case SQL_TEXT:
    case SQL_VARYING:
        return Column::Text;
    case SQL_BLOB:
        return subType == 1 ? Column::Memo : Column::Binary;
    case SQL_TYPE_DATE:
        return Column::Date;
    case SQL_TYPE_TIME:
        return Column::Time;
    case SQL_TIMESTAMP:
        return Column::Timestamp;
    default:
        return Column::Other;
    }
}

// Divides by ten once per digit of negative scale: 12345 with scale -2 gives 123.45. Callers use
// it only when the scale is below zero.
double scaled(qint64 value, int scale)
{
    double d = static_cast<double>(value);
    for (int i = 0; i < -scale; ++i)
        d /= 10.0;
    return d;
}

// Reads a whole BLOB into memory in segments of up to 32 KiB. RESULT_OK and RESULT_SEGMENT both
// carry data, the latter for a piece that filled the buffer. Any other result, such as the end of
// the data, ends the loop.
QByteArray readBlob(Transaction* transaction, ISC_QUAD id, const QString& sql)
{
    Status status(QString(), sql);
    FbHandle<IBlob> blob(
        transaction->connection()->attachment()->openBlob(&status, transaction->handle(), &id, 0, nullptr));
    QByteArray data;
    char buffer[32768];
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(&status, sizeof buffer, buffer, &got);
        if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT)
            break;
        data.append(buffer, static_cast<int>(got));
    }
    // close drops the engine's reference when it succeeds, so ended() must follow it; if close
    // throws, the handle still releases the BLOB.
    blob->close(&status);
    blob.ended();
    return data;
}

// Creates a BLOB in the query's transaction and writes it in 32 KiB segments; the id filled by
// createBlob goes into the input message. For 70,000 bytes the segments are 32768, 32768 and 4464.
// Empty data leaves an empty BLOB.
ISC_QUAD writeBlob(Transaction* transaction, const QByteArray& data, const QString& sql)
{
    Status status(QString(), sql);
    ISC_QUAD id;
    FbHandle<IBlob> blob(
        transaction->connection()->attachment()->createBlob(&status, transaction->handle(), &id, 0, nullptr));
    constexpr qsizetype kSegment = 32768;
    for (qsizetype pos = 0; pos < data.size(); pos += kSegment) {
        const qsizetype len = qMin(kSegment, data.size() - pos);
        blob->putSegment(&status, static_cast<unsigned>(len), data.constData() + pos);
    }
    blob->close(&status);
    blob.ended();
    return id;
}

// A date or timestamp parameter the engine cannot hold is refused before the day count is computed: cut
// to 32 bits, it could land on a valid but wrong day.
void checkDate(const QVariant& value, const QString& name)
{
    // Only QDate and QDateTime values are checked; other types return untouched. An invalid
    // QDateTime leaves `date` default-constructed and invalid, so it is reported as an invalid
    // date, not as out of range.
    QDate date;
    if (value.typeId() == QMetaType::QDate) {
        date = value.toDate();
    } else if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.isValid())
            date = dateTime.date();
    } else {
        return;
    }
    if (!date.isValid())
        throw DbError::invalidDate(name);
    if (!Query::isStorableDate(date))
        throw DbError::dateOutOfRange(name);
}

// The range of an integer column of scale 0 (SMALLINT, INTEGER, BIGINT), for checks before the engine,
// which would refuse an out-of-range value only with its own words.
void setIntegerRange(Column& column, unsigned type)
{
    // A scaled column (scale below zero) gets no range here: its integer storage limits are not
    // limits on its decimal values.
    if (column.scale != 0)
        return;
    switch (type) {
    case SQL_SHORT:
        column.minimum = std::numeric_limits<qint16>::min();
        column.maximum = std::numeric_limits<qint16>::max();
        break;
    case SQL_LONG:
        column.minimum = std::numeric_limits<qint32>::min();
        column.maximum = std::numeric_limits<qint32>::max();
        break;
    case SQL_INT64:
        column.minimum = std::numeric_limits<qint64>::min();
        column.maximum = std::numeric_limits<qint64>::max();
        break;
    default:
        break;
    }
}

} // namespace

Query::Query(Transaction* transaction) : m_transaction(transaction)
{
    // The lambda captures this, which is why the destructor disconnects. Freeing on aboutToClose
    // lets the statement go while the attachment still exists.
    m_closeWatch =
        QObject::connect(transaction->connection(), &Connection::aboutToClose, [this] { unprepare(); });
}

Query::~Query()
{
    // Disconnected first, so a close signal can no longer reach a query being destroyed.
    QObject::disconnect(m_closeWatch);
    unprepare();
}

void Query::setSql(const QString& sql)
{
    // The same text in parameter mode changes nothing, keeping the prepared statement and the
    // rows. After setVerbatimSql the same text is processed again, because it must now be parsed
    // for parameters.
    if (sql == m_sql && !m_verbatim)
        return;
    unprepare();
    m_verbatim = false;
    m_sql = sql;
    // buildInput reads entry i as the name of input parameter i. A name used twice therefore
    // appears twice here, and parameterNames removes the repeats.
    m_positionalSql = SqlParameters::toPositional(sql, m_positionalNames);
    m_rows.clear();
    // Keep only the values of parameters the new statement still has.
    QHash<QString, QVariant> kept;
    for (const QString& name : std::as_const(m_positionalNames))
        if (m_values.contains(name))
            kept.insert(name, m_values.value(name));
    m_values = kept;
}

// With no names kept, setParameter refuses every name. The text reaches the engine unchanged.
void Query::setVerbatimSql(const QString& sql)
{
    unprepare();
    m_verbatim = true;
    m_sql = sql;
    m_positionalSql = sql;
    m_positionalNames.clear();
    m_values.clear();
    m_rows.clear();
}

QStringList Query::parameterNames() const
{
    QStringList unique;
    // Keeps the order in which each name first occurs.
    for (const QString& name : m_positionalNames)
        if (!unique.contains(name))
            unique.append(name);
    return unique;
}

bool Query::hasParameter(const QString& name) const
{
    // The lookup key is upper-cased to match the stored names.
    return m_positionalNames.contains(name.toUpper());
}

void Query::setParameter(const QString& name, const QVariant& value)
{
    // Upper-casing makes names case-insensitive. A name the statement lacks is refused rather than
    // stored unseen.
    const QString key = name.toUpper();
    if (!m_positionalNames.contains(key))
        throw DbError(QStringLiteral("Parametro %1 non presente nell'istruzione SQL.").arg(name));
    m_values.insert(key, value);
}

QVariant Query::parameter(const QString& name) const
{
    return m_values.value(name.toUpper());
}

void Query::unprepare() noexcept
{
    // noexcept because it runs from the destructor and from the close signal. The metadata handles
    // go first.
    m_inputMeta.reset();
    m_outputMeta.reset();
    if (m_statement) {
        // Moved out first, so m_statement is empty even when free throws. A successful free has
        // already dropped the reference, hence ended().
        FbHandle<IStatement> statement = std::move(m_statement);
        try {
            Status status;
            statement->free(&status);
            statement.ended();
        } catch (const std::exception&) {
            // The attachment is gone (closed, connection lost): the statement went with it, and its handle
            // is given back when `statement` goes.
        }
    }
    // ensurePrepared tests only m_statement, so columns and type are cleared with it to stay in
    // step.
    m_columns.clear();
    m_type = 0;
}

void Query::prepare()
{
    ensurePrepared();
}

void Query::ensurePrepared()
{
    // Every accessor that needs metadata calls this. The first call does the engine round trip,
    // and the rest return at once while a statement is held.
    if (m_statement)
        return;
    Connection* connection = m_transaction->connection();
    if (!connection->isConnected())
        throw DbError(QStringLiteral("Il database non è aperto."));
    // The SQL goes to the engine as Windows-1252 bytes.
    const QByteArray text = core::Text1252::encode(m_positionalSql, QStringLiteral("istruzione SQL"));
    // Built aside and taken over only when complete: a failure halfway leaves the query unprepared, and
    // whatever was obtained is given back on the way out.
    Status status(QString(), m_sql);
    // Prepared in SQL dialect 3. PREPARE_PREFETCH_METADATA has the metadata sent along with the
    // prepare.
    FbHandle<IStatement> statement(connection->attachment()->prepare(&status, m_transaction->handle(), 0,
                                                                     text.constData(), SQL_DIALECT_V6,
                                                                     IStatement::PREPARE_PREFETCH_METADATA));
    const unsigned type = statement->getType(&status);
    FbHandle<IMessageMetadata> inputMeta(statement->getInputMetadata(&status));
    FbHandle<IMessageMetadata> outputMeta(statement->getOutputMetadata(&status));
    QList<Column> columns;
    const unsigned count = outputMeta->getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        Column column;
        column.name = QString::fromUtf8(outputMeta->getAlias(&status, i));
        column.field = QString::fromUtf8(outputMeta->getField(&status, i));
        column.relation = QString::fromUtf8(outputMeta->getRelation(&status, i));
        // The engine sets the low bit of a type for nullable columns; masking it lets SQL_LONG + 1
        // compare as SQL_LONG.
        const unsigned sqlType = outputMeta->getType(&status, i) & ~1u;
        column.scale = outputMeta->getScale(&status, i);
        column.kind = kindOf(sqlType, outputMeta->getSubType(&status, i), column.scale);
        column.nullable = outputMeta->isNullable(&status, i);
        setIntegerRange(column, sqlType);
        if (column.kind == Column::Text) {
            const int charset = static_cast<int>(outputMeta->getCharSet(&status, i));
            const int bytes = static_cast<int>(outputMeta->getLength(&status, i));
            // Length in characters. A UTF8 column reserves four bytes per character, so 400 bytes
            // gives 100. Other character sets count one byte per character.
            column.length = charset == kCharsetUtf8 ? bytes / 4 : bytes;
        }
        columns.append(column);
    }
    // Taken over only now that every call has succeeded.
    m_statement = std::move(statement);
    m_inputMeta = std::move(inputMeta);
    m_outputMeta = std::move(outputMeta);
    m_columns = std::move(columns);
    m_type = type;
}

const QList<Column>& Query::columns()
{
    ensurePrepared();
    return m_columns;
}

int Query::columnIndex(const QString& name)
{
    ensurePrepared();
    // Case-insensitive match on the alias. The first of any duplicate aliases wins, and -1 means
    // no match.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

unsigned Query::statementType()
{
    ensurePrepared();
    return m_type;
}

quint64 Query::affectedRows()
{
    // On an unprepared query this prepares the statement instead of failing.
    ensurePrepared();
    Status status(QString(), m_sql);
    return m_statement->getAffectedRecords(&status);
}

bool Query::isStorableDate(const QDate& date)
{
    // QDate::isValid already rejects impossible days such as 30 February; only the year range is
    // added.
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

bool Query::isDataDefinition()
{
    // ScriptRunner commits right after each statement of this type.
    return statementType() == isc_info_sql_stmt_ddl;
}

// Returns the input message and sets `metadata` to the layout it was built for. With no parameters
// both are empty, and execute passes a null buffer. The first pass rewrites each described type in
// a builder to suit its value. The second pass fills a buffer at the offsets of the resulting
// layout.
QByteArray Query::buildInput(FbHandle<IMessageMetadata>& metadata)
{
    Status status(QString(), m_sql);
    const unsigned count = m_inputMeta->getCount(&status);
    if (count == 0) {
        metadata.reset();
        return QByteArray();
    }
    // Each parameter is sent in the type of its value and the engine converts; only BLOB parameters must
    // stay BLOB ids. Text sent as VARCHAR of its own length is never cut by a narrower described type.
    const FbHandle<IMetadataBuilder> builder(m_inputMeta->getBuilder(&status));
    struct Blobbed
    {
        unsigned index;
        QByteArray data;
    };
    QList<Blobbed> blobs;
    // Encoded bytes are kept from the first pass, so the length given to the builder and the bytes
    // copied later agree.
    QList<QByteArray> texts(static_cast<qsizetype>(count));
    for (unsigned i = 0; i < count; ++i) {
        const QString& name = m_positionalNames.at(static_cast<qsizetype>(i));
        const QVariant value = m_values.value(name);
        const unsigned described = m_inputMeta->getType(&status, i) & ~1u;
        if (!value.isValid() || value.isNull())
            continue; // keep the described type, only the null flag is set
        // BLOB parameters keep their BLOB type. The data is gathered now and written in the second
        // pass, once the final layout exists. A QByteArray goes as it is, and anything else as
        // Windows-1252 text.
        if (described == SQL_BLOB) {
            QByteArray data = value.typeId() == QMetaType::QByteArray
                                  ? value.toByteArray()
                                  : core::Text1252::encode(value.toString(), name);
            blobs.append({i, data});
            continue;
        }
        checkDate(value, name);
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Long:
            // The +1 marks the parameter nullable so its null flag is honoured. Every integer type
            // goes as a 64-bit value of scale 0, and the engine converts it to the target.
            builder->setType(&status, i, SQL_INT64 + 1);
            builder->setLength(&status, i, sizeof(qint64));
            builder->setScale(&status, i, 0);
            break;
        case QMetaType::Bool:
            builder->setType(&status, i, SQL_BOOLEAN + 1);
            builder->setLength(&status, i, 1);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            builder->setType(&status, i, SQL_DOUBLE + 1);
            builder->setLength(&status, i, sizeof(double));
            builder->setScale(&status, i, 0);
            break;
        case QMetaType::QDate:
            builder->setType(&status, i, SQL_TYPE_DATE + 1);
            builder->setLength(&status, i, sizeof(ISC_DATE));
            break;
        case QMetaType::QDateTime:
            builder->setType(&status, i, SQL_TIMESTAMP + 1);
            builder->setLength(&status, i, sizeof(ISC_TIMESTAMP));
            break;
        case QMetaType::QTime:
            builder->setType(&status, i, SQL_TYPE_TIME + 1);
            builder->setLength(&status, i, sizeof(ISC_TIME));
            break;
        case QMetaType::QByteArray:
            // Bytes go as an OCTETS VARCHAR, so no character conversion touches them.
            texts[i] = value.toByteArray();
            builder->setType(&status, i, SQL_VARYING + 1);
            builder->setCharSet(&status, i, kCharsetOctets);
            // Length is at least 1: an empty value still gets a one-byte field, and its length
            // word says 0.
            builder->setLength(&status, i, static_cast<unsigned>(qMax<qsizetype>(1, texts[i].size())));
            break;
        default:
            // Anything else, QString included, is sent as its string form in Windows-1252 with
            // character set NONE.
            texts[i] = core::Text1252::encode(value.toString(), name);
            builder->setType(&status, i, SQL_VARYING + 1);
            builder->setCharSet(&status, i, kCharsetNone);
            builder->setLength(&status, i, static_cast<unsigned>(qMax<qsizetype>(1, texts[i].size())));
            break;
        }
    }
    // This layout replaces the described one, so every offset below comes from it, not from
    // m_inputMeta.
    metadata.reset(builder->getMetadata(&status));

    QByteArray buffer(static_cast<qsizetype>(metadata->getMessageLength(&status)), '\0');
    unsigned char* base = reinterpret_cast<unsigned char*>(buffer.data());
    for (unsigned i = 0; i < count; ++i) {
        const QVariant value = m_values.value(m_positionalNames.value(static_cast<qsizetype>(i)));
        unsigned char* field = base + metadata->getOffset(&status, i);
        // The null flag is a 16-bit short: -1 for null, 0 otherwise.
        auto* nullFlag = reinterpret_cast<short*>(base + metadata->getNullOffset(&status, i));
        if (!value.isValid() || value.isNull()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        const unsigned type = metadata->getType(&status, i) & ~1u;
        switch (type) {
        case SQL_BLOB: {
            // The BLOB is created only now, in the same transaction, and its id is copied into the
            // field.
            for (const Blobbed& b : std::as_const(blobs))
                if (b.index == i) {
                    const ISC_QUAD id = writeBlob(m_transaction, b.data, m_sql);
                    std::memcpy(field, &id, sizeof id);
                }
            break;
        }
        case SQL_INT64: {
            const qint64 v = value.toLongLong();
            std::memcpy(field, &v, sizeof v);
            break;
        }
        case SQL_BOOLEAN:
            *field = value.toBool() ? 1 : 0;
            break;
        case SQL_DOUBLE: {
            const double v = value.toDouble();
            std::memcpy(field, &v, sizeof v);
            break;
        }
        case SQL_TYPE_DATE: {
            // Days from the epoch: 2000-01-01 is 51544.
            const ISC_DATE v = static_cast<ISC_DATE>(kEngineEpoch.daysTo(value.toDate()));
            std::memcpy(field, &v, sizeof v);
            break;
        }
        case SQL_TYPE_TIME: {
            // Milliseconds times ten: 12:00:00 is 43,200,000 ms, stored as 432,000,000.
            const ISC_TIME v = static_cast<ISC_TIME>(value.toTime().msecsSinceStartOfDay()) * kTimeUnitsPerMs;
            std::memcpy(field, &v, sizeof v);
            break;
        }
        case SQL_TIMESTAMP: {
            // The QDateTime's own date and time fields are stored, with no time-zone conversion.
            const QDateTime dt = value.toDateTime();
            ISC_TIMESTAMP v;
            v.timestamp_date = static_cast<ISC_DATE>(kEngineEpoch.daysTo(dt.date()));
            v.timestamp_time = static_cast<ISC_TIME>(dt.time().msecsSinceStartOfDay()) * kTimeUnitsPerMs;
            std::memcpy(field, &v, sizeof v);
            break;
        }
        case SQL_VARYING: {
            // A VARYING field is a two-byte length followed by the bytes. Its room is the length
            // given to the builder, which is bytes.size() or 1 for an empty value.
            const QByteArray& bytes = texts.at(i);
            const auto len = static_cast<unsigned short>(bytes.size());
            std::memcpy(field, &len, sizeof len);
            std::memcpy(field + sizeof len, bytes.constData(), static_cast<size_t>(bytes.size()));
            break;
        }
        default:
            throw DbError(QStringLiteral("Tipo di parametro non gestito per %1.")
                              .arg(m_positionalNames.value(static_cast<qsizetype>(i))));
        }
    }
    return buffer;
}

// Converts one output message into a Row with one entry per column. A null column keeps an invalid
// QVariant. Offsets, types, scales and character sets come from m_outputMeta, the layout execute
// fetched into.
Row Query::readRow(const unsigned char* buffer)
{
    Status status(QString(), m_sql);
    const unsigned count = m_outputMeta->getCount(&status);
    Row row(static_cast<qsizetype>(count));
    for (unsigned i = 0; i < count; ++i) {
        if (*reinterpret_cast<const short*>(buffer + m_outputMeta->getNullOffset(&status, i)))
            continue;
        const unsigned char* field = buffer + m_outputMeta->getOffset(&status, i);
        const unsigned type = m_outputMeta->getType(&status, i) & ~1u;
        const int scale = m_outputMeta->getScale(&status, i);
        const int charset = static_cast<int>(m_outputMeta->getCharSet(&status, i));
        QVariant value;
        switch (type) {
        case SQL_SHORT: {
            qint16 v;
            std::memcpy(&v, field, sizeof v);
            // Scaled values become double. Unscaled SMALLINT and INTEGER become int, and BIGINT
            // becomes qlonglong.
            value = scale < 0 ? QVariant(scaled(v, scale)) : QVariant(int(v));
            break;
        }
        case SQL_LONG: {
            qint32 v;
            std::memcpy(&v, field, sizeof v);
            value = scale < 0 ? QVariant(scaled(v, scale)) : QVariant(int(v));
            break;
        }
        case SQL_INT64: {
            qint64 v;
            std::memcpy(&v, field, sizeof v);
            value = scale < 0 ? QVariant(scaled(v, scale)) : QVariant(qlonglong(v));
            break;
        }
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, field, sizeof v);
            value = double(v);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, field, sizeof v);
            value = v;
            break;
        }
        case SQL_BOOLEAN:
            value = *field != 0;
            break;
        case SQL_TEXT: {
            // CHAR is fixed length, so the full described length is read and trailing blanks are
            // cut: 'AB' in CHAR(5) comes back as AB. Blanks that belong to the value are cut too.
            int len = static_cast<int>(m_outputMeta->getLength(&status, i));
            const char* text = reinterpret_cast<const char*>(field);
            while (len > 0 && text[len - 1] == ' ')
                --len; // CHAR pads with blanks
            // OCTETS text stays raw bytes; any other character set is decoded to a QString.
            value = charset == kCharsetOctets ? QVariant(QByteArray(text, len))
                                              : QVariant(decodeText(text, len, charset));
            break;
        }
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, field, sizeof len);
            const char* text = reinterpret_cast<const char*>(field + sizeof len);
            value = charset == kCharsetOctets ? QVariant(QByteArray(text, len))
                                              : QVariant(decodeText(text, len, charset));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v;
            std::memcpy(&v, field, sizeof v);
            // Inverse of buildInput's day count: 51544 gives 2000-01-01.
            value = kEngineEpoch.addDays(v);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME v;
            std::memcpy(&v, field, sizeof v);
            // Dividing by ten drops the last digit: 432,000,005 becomes 43,200,000 ms.
            value = QTime::fromMSecsSinceStartOfDay(static_cast<int>(v / kTimeUnitsPerMs));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP v;
            std::memcpy(&v, field, sizeof v);
            value = QDateTime(
                kEngineEpoch.addDays(v.timestamp_date),
                QTime::fromMSecsSinceStartOfDay(static_cast<int>(v.timestamp_time / kTimeUnitsPerMs)));
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, field, sizeof id);
            // Each BLOB is read in full while its row is converted. Sub-type 1 is decoded as text
            // in the column's character set, and other sub-types stay bytes.
            const QByteArray data = readBlob(m_transaction, id, m_sql);
            if (m_outputMeta->getSubType(&status, i) == 1)
                value = decodeText(data.constData(), static_cast<int>(data.size()), charset);
            else
                value = data;
            break;
        }
        default:
            throw DbError(QStringLiteral("Tipo di colonna non gestito: %1.").arg(m_columns.value(i).name));
        }
        row[i] = value;
    }
    return row;
}

void Query::execute()
{
    ensurePrepared();
    // Cleared first, so a failed execute leaves no earlier rows behind.
    m_rows.clear();
    Status status(QString(), m_sql);
    FbHandle<IMessageMetadata> inMeta;
    const QByteArray input = buildInput(inMeta);
    void* inBuffer = input.isEmpty() ? nullptr : const_cast<char*>(input.constData());
    ITransaction* transaction = m_transaction->handle();
    // Allocated even when there are no output columns.
    QByteArray output(static_cast<qsizetype>(m_outputMeta->getMessageLength(&status)), '\0');
    auto* outBuffer = reinterpret_cast<unsigned char*>(output.data());
    // Rows are gathered aside: a failure halfway leaves no partial result behind.
    QList<Row> rows;
    if (m_statement->getFlags(&status) & IStatement::FLAG_HAS_CURSOR) {
        FbHandle<IResultSet> cursor(
            m_statement->openCursor(&status, transaction, inMeta.get(), inBuffer, m_outputMeta.get(), 0));
        // Any result other than RESULT_OK ends the fetch. readRow copies values out, so the next
        // fetch may overwrite the buffer.
        while (cursor->fetchNext(&status, outBuffer) == IStatus::RESULT_OK)
            rows.append(readRow(outBuffer));
        cursor->close(&status);
        // A successful close already dropped the cursor's reference.
        cursor.ended();
    } else {
        // Without a cursor, a statement that still describes output columns yields exactly one
        // row.
        const bool hasOutput = m_outputMeta->getCount(&status) > 0;
        m_statement->execute(&status, transaction, inMeta.get(), inBuffer,
                             hasOutput ? m_outputMeta.get() : nullptr, hasOutput ? outBuffer : nullptr);
        if (hasOutput)
            rows.append(readRow(outBuffer));
    }
    m_rows = std::move(rows);
}

} // namespace db
