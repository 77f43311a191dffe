#pragma once

#include <QString>
#include <firebird/Interface.h>

namespace db {

class DbError;

// Access to the Firebird client library (OO API). The first call prepares the process environment: the
// embedded engine's lock folder is fixed before the library starts, so that the program, the tools and the
// tests agree on it (see lockFolder()).
class Engine
{
public:
    static Firebird::IMaster* master();
    static Firebird::IProvider* provider();
    static Firebird::IUtil* util();

    // The folder where the embedded engine keeps its lock files. FIREBIRD_LOCK from the environment wins;
    // otherwise, when the engine holds database files exclusively (server mode Super, Debian's default),
    // a private per-user folder "<tmp>/tutelio-firebird-<uid>" (0700), which works for a normal user and for
    // root alike: two processes can then never share a file through different lock tables, because the
    // engine itself refuses the second one. With any other server mode the engine's shared default stays.
    static QString lockFolder();

    // Turns an engine exception into a DbError with a readable message. `context` (may be empty) says what
    // was being done; known conditions (file in use, lock conflict, missing file) get an Italian message.
    [[noreturn]] static void raise(const Firebird::FbException& e, const QString& context = QString());

    // The same for a status that already holds an error.
    static DbError toError(Firebird::IStatus* status, const QString& context = QString());
};

// A status wrapper that throws on error, over a fresh status object freed at scope end.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* operator->() { return &m_wrapper; }
    Firebird::ThrowStatusWrapper* get() { return &m_wrapper; }
    operator Firebird::ThrowStatusWrapper*() { return &m_wrapper; }

private:
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

} // namespace db
