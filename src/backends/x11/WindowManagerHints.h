#pragma once
// How the backend's windows introduce themselves to the window manager: the panel's window and the
// message box say the same things, each with its own answers.

#include "backends/x11/X11Atoms.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace platform {

// The title (also as UTF-8), the program's class, whether the window takes the keyboard focus,
// and the close request as the only protocol.
inline void describeWindow(Display* display, Window window, const X11Atoms& atoms, const std::string& title,
                           bool takesFocus) {
    XStoreName(display, window, title.c_str());
    XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XClassHint classHint{const_cast<char*>("ostrel-check"), const_cast<char*>("OstrelCheck")};
    XSetClassHint(display, window, &classHint);
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint | StateHint;
    wmHints->input = takesFocus ? True : False;
    wmHints->initial_state = NormalState;
    XSetWMHints(display, window, wmHints);
    XFree(wmHints);
    Atom protocols[1] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, window, protocols, 1);
}

// The window belongs to `owner`, the host's top-level window (None: to no one). Window managers
// keep such a window above its owner, in the owner's layer too: a host that fills the screen
// counts as full-screen there, above the layer that _NET_WM_STATE_ABOVE asks for.
inline void belongTo(Display* display, Window window, Window owner) {
    if (owner != None)
        XSetTransientForHint(display, window, owner);
    else
        XDeleteProperty(display, window, XA_WM_TRANSIENT_FOR);
}

// A small tool window of its owner's (EWMH utility, like a palette): it stays on top of the owner,
// is not given the focus when it shows, and the operator can still move it. A notification would
// be placed, stacked and sometimes hidden by the window manager as it likes.
inline void describeAsUtility(Display* display, Window window, const X11Atoms& atoms) {
    Atom type = atoms.netWmWindowTypeUtility;
    XChangeProperty(display, window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
}

// A size that the window manager may not change, at the place the program chose. `insist`: the
// place counts as the user's, which openbox keeps (it places the window itself otherwise).
inline void holdSizeAndPlace(Display* display, Window window, int x, int y, int width, int height,
                             bool insist) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PPosition | PMinSize | PMaxSize;
    if (insist) hints->flags |= USPosition | PWinGravity;
    hints->x = x;
    hints->y = y;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    hints->win_gravity = NorthWestGravity;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

} // namespace platform
