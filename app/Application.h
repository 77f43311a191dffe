#pragma once

#include <QApplication>

// The application object: the title that message boxes carry, the real message boxes behind
// core::MessageBox, and the last stop of every error: one that no handler caught reaches the standard
// error box from the event dispatch, and the user goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    static const QString& title();
};
