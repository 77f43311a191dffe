#pragma once

#include "Dataset.h"

namespace db {

// Closes a dataset when the scope ends, on every path. Errors of the close itself are dropped: the guard
// runs while another error may already be on its way.
class DatasetCloser
{
public:
    explicit DatasetCloser(Dataset& dataset) : m_dataset(dataset) {}
    ~DatasetCloser()
    {
        try {
            m_dataset.close();
        } catch (...) {
        }
    }
    DatasetCloser(const DatasetCloser&) = delete;
    DatasetCloser& operator=(const DatasetCloser&) = delete;

private:
    Dataset& m_dataset;
};

} // namespace db
