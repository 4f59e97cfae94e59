#pragma once
// The panel's own screen on the display: it owns the whole screen as the panel's HMI does, an
// undecorated window at the screen's origin the size of the panel, so that the component, which
// places its window in screen coordinates, lands on it at every resolution. The window manager
// still stacks it (no override-redirect); the demo names it to the component's backend, whose
// window then belongs to it and stays above it, also where it fills the whole screen.
// It has an X connection of its own, so the component's backend never sees its events.

#include "ostrel-check/HostScreenPainter.h"

#include <iosfwd>
#include <memory>

namespace player {

class DemoHostWindow {
  public:
    // Tells `err` when the screen is smaller than the panel.
    DemoHostWindow(const HostScreenState& screen, std::ostream& err);
    ~DemoHostWindow();
    DemoHostWindow(const DemoHostWindow&) = delete;
    DemoHostWindow& operator=(const DemoHostWindow&) = delete;

    struct Events {
        bool open{true};     // false once the user closed the window or another client destroyed it
        bool exposed{false}; // the window must be painted again
        int languageKeys{0}; // presses of the key `l`
    };
    // What the window system sent since the last call.
    Events handleEvents();
    void paint(const HostScreenState& screen);
    // The X window id, for the component's backend to name as its host's.
    unsigned long window() const;

    // The X side, in the source file only.
    struct Connection;

  private:
    std::unique_ptr<Connection> m_x;
};

} // namespace player
