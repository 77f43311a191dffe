#include "Program.h"

#include "Startup.h"

#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/MessageBox.h"

#include <QApplication>

int Program::run()
{
    Startup startup;
    try {
        // Without a main window there is no loop to run: the program ends normally.
        if (!startup.run())
            return 0;
    } catch (const core::ProgramExit& exit) {
        return exit.code();
    } catch (const std::exception& error) {
        // What escapes the opening of the database (the schema update) ends the program with an error.
        const auto* ours = dynamic_cast<const core::Error*>(&error);
        if (ours && !ours->detail().isEmpty())
            qWarning("%s\n%s", qPrintable(ours->message()), qPrintable(ours->detail()));
        core::MessageBox::show(core::MessageBox::Critical, QStringLiteral("Application Error"),
                               ours ? ours->message() : QString::fromLocal8Bit(error.what()));
        return 1;
    }
    if (const std::optional<int> code = core::ProgramEnd::requested())
        return *code;
    // Closing the last window, the main one, ends the loop.
    const int code = QApplication::exec();
    return core::ProgramEnd::requested().value_or(code);
}
