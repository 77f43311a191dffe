#pragma once

#include "db/Dataset.h"

#include <QObject>
#include <QPointer>

namespace widgets {

// Which dataset a group of controls follows. Controls bind to a data source, not to a dataset, so that the
// window can point them at another dataset (or none) in one place. The data source does not own the dataset.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}
    explicit DataSource(db::Dataset* dataset, QObject* parent = nullptr) : QObject(parent), m_dataset(dataset)
    {
    }

    // Null when none is set or the dataset has been destroyed.
    db::Dataset* dataset() const { return m_dataset; }
    void setDataset(db::Dataset* dataset);

signals:
    void datasetChanged(db::Dataset* dataset);

private:
    QPointer<db::Dataset> m_dataset;
};

} // namespace widgets
