/*
 * Wraps a status object taken from the engine's master interface and owned by m_own, and turns an
 * error left in it into a DbError carrying the context and statement given at construction.
 */
#include "Status.h"

#include "DbError.h"
#include "Engine.h"

using namespace Firebird;

namespace db {

Status::Status(QString context, QString statement)
    : BaseStatusWrapper(Engine::master()->getStatus()), m_own(status), m_context(std::move(context)),
      m_statement(std::move(statement))
{
}

Status::~Status() = default;

void Status::checkException(Status* status)
{
    if (status->dirty && (status->getState() & IStatus::STATE_ERRORS))
        throw Engine::toError(status->status, status->m_context, status->m_statement);
}

} // namespace db
