#include "ErrorReport.h"

#include "Error.h"
#include "MessageBox.h"

#include <QCoreApplication>

namespace core {

namespace {
std::optional<int> g_requested;
} // namespace

void runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const ProgramExit& exit) {
        ProgramEnd::request(exit.code());
    } catch (const Error& error) {
        if (!error.detail().isEmpty())
            qWarning("%s\n%s", qPrintable(error.message()), qPrintable(error.detail()));
        MessageBox::showError(error.message());
    } catch (const std::exception& error) {
        MessageBox::showError(QString::fromLocal8Bit(error.what()));
    }
}

void ProgramEnd::request(int code)
{
    g_requested = code;
    QCoreApplication::exit(code);
}

std::optional<int> ProgramEnd::requested()
{
    return g_requested;
}

void ProgramEnd::reset()
{
    g_requested.reset();
}

} // namespace core
