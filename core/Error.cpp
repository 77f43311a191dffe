/*
 * Stores the error and a UTF-8 copy of the message that what() returns.
 */
#include "Error.h"

namespace core {

Error::Error(QString message, qint64 offset, QString detail)
    : m_message(std::move(message)), m_offset(offset), m_detail(std::move(detail)), m_utf8(m_message.toUtf8())
{
}

} // namespace core
