#pragma once

#include <QApplication>

// The application object: the title that message boxes carry, the real message boxes behind
// core::MessageBox, and the last stop of an error that escaped every handler (an event handler of a widget,
// say): it reaches the standard error box from the event dispatch, and the user goes on. Handlers that a
// signal invokes report their own errors through core::guarded(); nothing may rely on this last stop.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;
};
