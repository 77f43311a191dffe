/*
 * Moves a binding between datasets: setDataSource follows the source's datasetChanged and hands
 * its current dataset to attach, which drops the old connections, replays every watch on the new
 * dataset and then calls back.
 */
#include "DataBinding.h"

namespace widgets {

void DataBinding::setDataSource(DataSource* source)
{
    // The same source changes nothing: no reconnect, no callback.
    if (m_source == source)
        return;
    QObject::disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection =
            QObject::connect(source, &DataSource::datasetChanged, m_owner,
                             core::guarded([this](db::Dataset* dataset) { attach(dataset); }));
    attach(source ? source->dataset() : nullptr);
}

void DataBinding::attach(db::Dataset* dataset)
{
    detach();
    m_dataset = dataset;
    if (dataset)
        for (const auto& watch : std::as_const(m_watches))
            m_connections << watch(dataset);
    // Runs even for a null dataset.
    if (m_attached)
        m_attached();
}

void DataBinding::detach()
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
}

} // namespace widgets
