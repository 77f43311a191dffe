#pragma once

#include "core/TerminationSignals.h"

#include <memory>

class TDMMain;
class TWinMain;

// Everything the program does before its event loop: the initial-information dialog, the data module, the
// database, the main window. The objects it creates live as long as it does.
//
// From its creation on, SIGTERM, SIGINT and SIGHUP (a desktop logging out, Ctrl+C, a closed terminal) end
// the program cleanly from the event loop, also from a modal window's: the main window's session ends
// without a question (its page's pending edit posted where the data rules accept it), and every event loop
// quits with exit code 0; the connection is closed when the data module goes.
class Startup
{
public:
    Startup();
    ~Startup();

    // True when the main window is up and the event loop should run; false when the program ends here
    // (dialog cancelled, database not opened). Errors that escape the opening of the database (the schema
    // update) propagate, and so does a core::ProgramExit of the first-run seeding.
    bool run();

    TDMMain* dataModule() const { return m_dataModule.get(); }
    TWinMain* mainWindow() const { return m_mainWindow.get(); }

private:
    void end();

    // First: in place before the database engine installs its own handlers, which then pass the signals on.
    core::TerminationSignals m_signals;
    std::unique_ptr<TDMMain> m_dataModule;
    std::unique_ptr<TWinMain> m_mainWindow;
    bool m_ending = false;
};
