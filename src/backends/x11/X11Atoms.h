#pragma once
// The X atoms the backend speaks to the window manager with, interned once per connection.

#include <X11/Xlib.h>

namespace platform {

struct X11Atoms {
    explicit X11Atoms(Display* display);

    Atom wmProtocols{0};
    Atom wmDeleteWindow{0};
    Atom motifWmHints{0};
    Atom netWmState{0};
    Atom netWmStateAbove{0};
    Atom netWmStateModal{0};
    Atom netWmWindowType{0};
    Atom netWmWindowTypeDialog{0};
    Atom netWmWindowTypeUtility{0};
    Atom netWmName{0};
    Atom netWmUserTime{0};
    Atom utf8String{0};
};

} // namespace platform
