#pragma once

#include "DataSource.h"
#include "core/ErrorReport.h"
#include "db/Dataset.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <functional>

namespace widgets {

// What a data-aware control keeps to follow its data source: the source, the dataset it points at now and
// the connections to that dataset's signals. When the source is pointed at another dataset (or none), the
// old connections go, the watched signals are connected to the new dataset and the owner hears of it
// through attached(). Every watched handler runs through core::guarded(): a refusal of the data layer never
// unwinds through the dataset's signal.
//
// The connections use the owner as their context, so they also end with it; the binding disconnects them
// itself as well, because it is destroyed (as a member) before the owner's QObject part is.
class DataBinding
{
public:
    explicit DataBinding(QObject* owner) : m_owner(owner) {}
    ~DataBinding()
    {
        QObject::disconnect(m_sourceConnection);
        detach();
    }
    DataBinding(const DataBinding&) = delete;
    DataBinding& operator=(const DataBinding&) = delete;

    // Connects `signal` of every dataset followed from now on (and of the current one) to `handler`.
    template <typename Signal, typename Handler> void watch(Signal signal, Handler handler)
    {
        m_watches.append([this, signal, handler](db::Dataset* dataset) {
            return QObject::connect(dataset, signal, m_owner, core::guarded(handler));
        });
        if (m_dataset)
            m_connections << m_watches.constLast()(m_dataset);
    }

    // Runs after every switch of dataset, including to none, and after setDataSource().
    void onAttached(std::function<void()> attached) { m_attached = std::move(attached); }

    // Follows `source` (null: none). Pointing at the source already followed changes nothing.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    // Null when there is no source, the source has no dataset or the dataset has been destroyed.
    db::Dataset* dataset() const { return m_dataset; }

private:
    void attach(db::Dataset* dataset);
    void detach();

    QObject* m_owner;
    QPointer<DataSource> m_source;
    QPointer<db::Dataset> m_dataset;
    QMetaObject::Connection m_sourceConnection;
    QList<QMetaObject::Connection> m_connections;
    QList<std::function<QMetaObject::Connection(db::Dataset*)>> m_watches;
    std::function<void()> m_attached;
};

} // namespace widgets
