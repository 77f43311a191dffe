#pragma once

// The whole run of the program once the application object exists: start-up, then the event loop until
// the main window is closed. Returns the process's exit code.
class Program
{
public:
    static int run();
};
