/*
 * Reads the Caps, Num and Scroll Lock indicators through the X keyboard extension when built with
 * it and running on X11. In every other case the fields keep their false defaults.
 */
#include "KeyboardLocks.h"

#include <QGuiApplication>

#ifdef TUTELIO_HAVE_XKB
#include <X11/XKBlib.h>
#endif

KeyboardLocks KeyboardLocks::current()
{
    KeyboardLocks locks;
#ifdef TUTELIO_HAVE_XKB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return locks;
    Display* display = x11->display();
    const auto indicator = [display](const char* name) {
        Bool on = False;
        // Passing True only looks up the atom: a name the server does not know yields None and
        // reads as off.
        const Atom atom = XInternAtom(display, name, True);
        return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
    };
    locks.caps = indicator("Caps Lock");
    locks.num = indicator("Num Lock");
    locks.scroll = indicator("Scroll Lock");
#endif
    return locks;
}
