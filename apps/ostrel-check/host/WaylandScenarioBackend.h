#pragma once
// The scenario player on a Wayland compositor: the panel's screen as a full-screen top-level, the
// component's window a subsurface of it; time passes for real while the panel's loop runs, which
// is also the loop a message box waits in.

#include "backends/wayland/WaylandBackend.h"
#include "ostrel-check/WaylandPanelLoop.h"
#include "ostrel-check/WaylandPanelSurface.h"
#include "ostrel-check/WindowScenarioBackend.h"

namespace player {

// Made before the backend that is handed its surface, gone after it.
struct WaylandPlayerScreen {
    WaylandPanelSurface panel;
};

class WaylandScenarioBackend : private WaylandPlayerScreen,
                               public WindowScenarioBackend<platform::WaylandBackend> {
  public:
    // The panel's screen in its size, painted grey until the host paints it.
    explicit WaylandScenarioBackend(const FaultSwitches& faults, int width = 1280, int height = 1024);

    WaylandPanelSurface& screen() { return panel; }
    platform::WaylandBackend& wayland() { return m_backend; }
    WaylandPanelLoop& loop() { return m_loop; }

    const char* name() const override { return "wayland"; }
    void setTwipsPerPixel(float x, float y) override;
    void advance(int64_t milliseconds) override;
    void settle() override;
    void resize(platform::Form& form, float width, float height) override;

  private:
    WaylandPanelLoop m_loop;
};

} // namespace player
