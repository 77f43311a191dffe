#include "Application.h"
#include "Startup.h"

#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/MessageBox.h"

// The program reads no command line.
int main(int argc, char** argv)
{
    Application app(argc, argv);
    Startup startup;
    try {
        if (!startup.run())
            return 0;
    } catch (const core::ProgramExit& exit) {
        return exit.code();
    } catch (const std::exception& error) {
        // What escapes the opening of the database (the schema update) ends the program.
        const auto* ours = dynamic_cast<const core::Error*>(&error);
        core::MessageBox::show(core::MessageBox::Critical, QStringLiteral("Application Error"),
                               ours ? ours->message() : QString::fromLocal8Bit(error.what()));
        return 1;
    }
    if (const std::optional<int> code = core::ProgramEnd::requested())
        return *code;
    return app.exec();
}
