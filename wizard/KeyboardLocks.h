#pragma once

// The lock keys' states as the window system reports them. Under a platform that reports none (the
// offscreen platform of the tests, Wayland) every lock reads as off.
struct KeyboardLocks
{
    bool caps = false;
    bool num = false;
    bool scroll = false;

    static KeyboardLocks current();
};
