#pragma once

#include "core/Error.h"

#include <QList>

namespace db {

// An error of the database engine or of the data layer. `codes` holds the engine's error codes (the gds
// numbers of the status vector, in order), so that callers can recognise a lock conflict or a file in use
// without parsing text.
class DbError : public core::Error
{
public:
    explicit DbError(QString message, QList<qint64> codes = {})
        : core::Error(std::move(message)), m_codes(std::move(codes))
    {
    }

    const QList<qint64>& codes() const { return m_codes; }
    bool hasCode(qint64 code) const { return m_codes.contains(code); }

private:
    QList<qint64> m_codes;
};

} // namespace db
