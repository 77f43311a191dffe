#pragma once

#include "WizardProgram.h"

// A window of the program shown as its command shows it, but not modal, so that a test drives it step by
// step; over the program's main window and the active window, as keys and mnemonics need.
template <typename Window> struct ShownWindow
{
    explicit ShownWindow(Program& p) : window(p.dm, &p.w())
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window) || QApplication::activeWindow() != &window)
            qFatal("%s was not shown", Window::staticMetaObject.className());
    }
    template <typename T> T* child(const char* name) const
    {
        return findNamed<T>(window, QLatin1String(name));
    }

    Window window;
};
