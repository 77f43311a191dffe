#pragma once

#include <functional>
#include <optional>

namespace core {

// Runs one command of the user interface (a click, a menu item, a page change). An Error, or any other
// std::exception, stops the command and reaches the standard error box; the user goes on. A ProgramExit
// ends the program: every running event loop quits with its code.
//
// Handlers that Qt calls must not let an exception escape into Qt's own frames, so every slot that can
// fail runs its work through here.
void runCommand(const std::function<void()>& command);

// Ends the program from inside the event loop. Also usable before the loop runs: the code is kept and the
// program's entry returns it instead of entering the loop.
class ProgramEnd
{
public:
    static void request(int code);
    static std::optional<int> requested();
    static void reset();
};

} // namespace core
