#pragma once

namespace db {

// What SIGINT and SIGTERM do to a process that uses the database engine. Left alone, the engine's client
// library installs its own handlers when the first database is attached and, on either signal, shuts every
// connection of the process down without ending it: the program runs on, and its next statement fails with
// the engine's English "connection shutdown". Instead:
// - the engine's shutdown on a signal is vetoed, whatever handlers the process has;
// - a signal that the process still handles the system's way gets a handler that does just that (the
//   process ends), installed before the engine's so that the engine passes the signal on to it.
// A program that wants more (ending cleanly from its event loop) installs its own handlers, before or after
// the engine's: core::TerminationSignals.
class EngineSignals
{
public:
    // Before the first attachment; Engine does it when it starts the client library. Idempotent.
    static void install();
};

} // namespace db
