#pragma once

#include <QObject>
#include <csignal>
#include <iterator>

class QSocketNotifier;

namespace core {

// SIGTERM (a desktop logging out), SIGINT (Ctrl+C) and SIGHUP (a terminal closed) brought into the event
// loop. While the object lives these signals no longer end the process by themselves: received() announces
// each one from the event loop of the thread that created the object (also from a modal dialog's loop),
// where anything may be done. The signal handler only writes the signal's number into a pipe, which is all
// a handler may safely do.
//
// Handlers are process-wide, so one object at a time. Destroying it puts back the handlers it replaced,
// unless someone installed others meanwhile.
//
// Create it before the database engine is first used: the engine's own handlers then pass the signals on to
// these instead of shutting its connections down (db::Engine also vetoes that shutdown, whatever the order).
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    // Does what the system's default would have done: the process ends by the signal, and its parent sees
    // which. Async-signal-safe, for handlers that clean up first. The signal is blocked while its handler
    // runs, so the raised one arrives, with the default action, as soon as the handler returns.
    static void endAsDefault(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[std::size(kSignals)] = {};
};

} // namespace core
