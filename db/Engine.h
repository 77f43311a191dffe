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

    // The one translation of engine errors: an Italian message for the condition the status reports
    // (file in use, lock conflict, connection lost, duplicate key, value out of range, ...), headed by
    // `context` when given; the engine's own text and `statement` (may be empty) go to the detail.
    static DbError toError(Firebird::IStatus* status, const QString& context = QString(),
                           const QString& statement = QString());
};

} // namespace db
