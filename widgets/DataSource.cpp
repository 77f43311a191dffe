/*
 * Stores the dataset and announces it, only when it differs.
 */
#include "DataSource.h"

#include "db/Dataset.h"

namespace widgets {

void DataSource::setDataset(db::Dataset* dataset)
{
    if (m_dataset == dataset)
        return;
    m_dataset = dataset;
    emit datasetChanged(dataset);
}

} // namespace widgets
