#include "ErrorReport.h"

#include "Error.h"
#include "MessageBox.h"

#include <QCoreApplication>
#include <QTextStream>

namespace core {

namespace {
std::optional<int> g_requested;
} // namespace

void reportCurrentException() noexcept
{
    QString message;
    try {
        throw;
    } catch (const Cancelled&) {
        return;
    } catch (const ProgramExit& exit) {
        ProgramEnd::request(exit.code());
        return;
    } catch (const Error& error) {
        // The engine's own text stays out of the box; the log keeps it for whoever looks into the failure.
        if (!error.detail().isEmpty())
            qWarning("%s\n%s", qPrintable(error.message()), qPrintable(error.detail()));
        message = error.message();
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = QStringLiteral("Errore imprevisto");
    }
    try {
        MessageBox::showError(message);
    } catch (...) {
        // The box itself failed (a presenter that threw): the message must not be lost, and nothing may
        // leave this function.
        try {
            QTextStream(stderr) << MessageBox::applicationTitle() << ": " << message << Qt::endl;
        } catch (...) {
        }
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
