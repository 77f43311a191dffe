#pragma once

#include <memory>

class TDMMain;
class TWinMain;

// Everything the program does before its event loop: the initial-information dialog, the data module, the
// database, the main window. The objects it creates live as long as it does.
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
    std::unique_ptr<TDMMain> m_dataModule;
    std::unique_ptr<TWinMain> m_mainWindow;
};
