#pragma once

#include "core/Error.h"

#include <QList>

namespace db {

// An error of the database engine or of the data layer. `codes` holds the engine's error codes (the gds
// numbers of the status vector, in order), so that callers can recognise a lock conflict or a file in use
// without parsing text. An engine error's message is always our Italian translation (Engine::toError); the
// engine's own text, and the statement that failed, travel in detail() for the log.
class DbError : public core::Error
{
public:
    explicit DbError(QString message, QList<qint64> codes = {}, QString detail = QString())
        : core::Error(std::move(message), -1, std::move(detail)), m_codes(std::move(codes))
    {
    }

    // The refusals of a date, naming the field (its caption) or the parameter.
    static DbError invalidDate(const QString& field)
    {
        return DbError(QStringLiteral("Il valore di \"%1\" non è una data valida.").arg(field));
    }
    static DbError dateOutOfRange(const QString& field)
    {
        return DbError(
            QStringLiteral("La data di \"%1\" è fuori dall'intervallo ammesso (dall'anno 1 all'anno 9999).")
                .arg(field));
    }

    const QList<qint64>& codes() const { return m_codes; }
    bool hasCode(qint64 code) const { return m_codes.contains(code); }

private:
    QList<qint64> m_codes;
};

} // namespace db
