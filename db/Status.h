#pragma once

#include "FbHandle.h"

#include <QString>
#include <firebird/Interface.h>

namespace db {

// The status argument of every engine call, over a status object of its own freed at scope end. An
// engine error leaves the failing call as a DbError already translated into Italian (Engine::toError),
// so callers catch nothing just to translate, and nothing the engine says in English reaches the user.
//
// `context` (may be empty) says what was being done and heads the message ("Impossibile aprire il
// database ..."); `statement` (may be empty) is the SQL being run, for the error's detail.
class Status final : public Firebird::BaseStatusWrapper<Status>
{
public:
    explicit Status(QString context = QString(), QString statement = QString());
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    // Called by the engine's call wrappers after every call.
    static void checkException(Status* status);

private:
    FbHandle<Firebird::IStatus> m_own;
    QString m_context;
    QString m_statement;
};

} // namespace db
