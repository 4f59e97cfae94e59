/*
 * Fetches the atoms in one batch and hands them to the members by position, so the order of the
 * names and the indices must change together.
 */
#include "backends/x11/X11Atoms.h"

#include <array>

namespace platform {

X11Atoms::X11Atoms(Display* display) {
    std::array<const char*, 12> names = {
        "WM_PROTOCOLS",        "WM_DELETE_WINDOW",    "_MOTIF_WM_HINTS",     "_NET_WM_STATE",
        "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_NAME",        "_NET_WM_USER_TIME",   "UTF8_STRING",         "_NET_WM_WINDOW_TYPE_UTILITY",
    };
    // False makes the server create names it doesn't know yet.
    std::array<Atom, 12> atoms{};
    // One round trip for all of them.
    XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False,
                 atoms.data());
    wmProtocols = atoms[0];
    wmDeleteWindow = atoms[1];
    motifWmHints = atoms[2];
    netWmState = atoms[3];
    netWmStateAbove = atoms[4];
    netWmStateModal = atoms[5];
    netWmWindowType = atoms[6];
    netWmWindowTypeDialog = atoms[7];
    netWmName = atoms[8];
    netWmUserTime = atoms[9];
    utf8String = atoms[10];
    // Indices follow the list of names, not the header's order, where this member stands before
    // netWmName.
    netWmWindowTypeUtility = atoms[11];
}

} // namespace platform
