#include "EngineSignals.h"

#include "core/TerminationSignals.h"

#include <QtGlobal>
#include <csignal>
#include <ibase.h>

namespace db {

namespace {

int vetoShutdownOnSignal(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void EngineSignals::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int number : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        ::sigaction(number, nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL)
            // The program's own handler, to which the engine passes the signal on; or SIG_IGN, which the
            // engine's handler replaces without passing anything on: the veto keeps the signal ignored.
            continue;
        struct sigaction action = {};
        action.sa_handler = core::TerminationSignals::endAsDefault;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
    }
    ISC_STATUS_ARRAY status = {};
    if (fb_shutdown_callback(status, vetoShutdownOnSignal, fb_shut_confirmation, nullptr) != 0)
        qWarning(
            "Impossibile impedire al motore del database di chiudere le connessioni su SIGINT e SIGTERM.");
}

} // namespace db
