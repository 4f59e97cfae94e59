#pragma once
// The panel's own screen on a Wayland compositor: its connection and a full-screen xdg-shell
// top-level whose surface the component's window is a subsurface of. The panel is painted at the
// surface's origin, so that host and screen coordinates are the same; where the compositor makes
// the surface larger than the panel, the rest stays black. The key `l` is counted (libxkbcommon).

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

struct wl_display;
struct wl_surface;

namespace player {

class WaylandPanelSurface {
  public:
    // Connects to WAYLAND_DISPLAY's compositor and waits for the top-level's first configure; fails
    // with a message that says what to do.
    WaylandPanelSurface(int panelWidth, int panelHeight, const std::string& title);
    ~WaylandPanelSurface();
    WaylandPanelSurface(const WaylandPanelSurface&) = delete;
    WaylandPanelSurface& operator=(const WaylandPanelSurface&) = delete;

    wl_display* display() const;
    wl_surface* surface() const;
    int width() const;
    int height() const;

    // Draws the panel into a new buffer (cr's origin at the screen's top left) and commits it.
    void paint(const std::function<void(cairo_t* cr)>& painter);

    // What the compositor said since the last call; the events come in through the panel's loop
    // (WaylandPanelLoop).
    bool closeAsked() const;
    int takeLanguageKeys();

    struct State;

  private:
    std::unique_ptr<State> m_state;
};

} // namespace player
