/*
 * Merges every dataset signal that may alter the shown value into one changed() signal, and sends
 * all edits through write(). While the link's own write runs, m_writing mutes that relay, so the
 * control is not told of its own edit. A refused write sends changed() once, so the control shows
 * the row's value again.
 */
#include "FieldLink.h"

#include "core/ErrorReport.h"
#include "db/Dataset.h"

namespace widgets {

FieldLink::FieldLink(QObject* parent) : QObject(parent)
{
    m_binding.watch(&db::Dataset::rowsReset, [this] { notify(); });
    m_binding.watch(&db::Dataset::stateChanged, [this] { notify(); });
    m_binding.watch(&db::Dataset::currentChanged, [this] { notify(); });
    m_binding.watch(&db::Dataset::rowRemoved, [this] { notify(); });
    m_binding.watch(&db::Dataset::rowInserted, [this] { notify(); });
    // Only a change to the current row can alter the value a control shows.
    m_binding.watch(&db::Dataset::rowChanged, [this](int row) {
        if (dataset() && row == dataset()->currentRow())
            notify();
    });
    m_binding.onAttached([this] { notify(); });
}

void FieldLink::setFieldName(const QString& name)
{
    m_field = name;
    notify();
}

void FieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    notify();
}

void FieldLink::notify()
{
    if (!m_writing)
        emit changed();
}

const db::FieldDef* FieldLink::fieldDef() const
{
    if (!dataset() || !dataset()->isActive() || m_field.isEmpty())
        return nullptr;
    const int index = dataset()->fieldIndex(m_field);
    return index < 0 ? nullptr : &dataset()->fieldDef(index);
}

QVariant FieldLink::value() const
{
    if (!isBound() || dataset()->currentRow() < 0)
        return QVariant();
    // isBound() has already confirmed that the dataset is open and has the field, so fieldIndex
    // here is not -1.
    return dataset()->value(dataset()->currentRow(), dataset()->fieldIndex(m_field));
}

bool FieldLink::modify(const QVariant& value)
{
    return write(true, value);
}

bool FieldLink::edit()
{
    return write(false, QVariant());
}

bool FieldLink::write(bool setValue, const QVariant& value)
{
    if (!canModify())
        return false;
    db::Dataset* target = dataset();
    m_writing = true;
    const bool written = core::runCommand([&] {
        target->edit();
        if (setValue)
            target->fieldByName(m_field).setValue(value);
    });
    m_writing = false;
    // Signals raised during the write were muted, so a refusal needs this one notice to restore
    // the shown value.
    if (!written)
        emit changed();
    return written;
}

} // namespace widgets
