#pragma once
// The floor: a bare Wayland client of its own connection that shows the panel scene once as a
// subsurface of a full-screen top-level of its own (wl_shm, cairo, pango, nothing of the project's
// libraries but the scene), then waits on a plain poll() loop with a 500 ms timer. The least work
// for the same frame on the same compositor: one buffer drawn once and committed, and when idle one
// poll() that wakes for the timer and does nothing.

#include "PanelScene.h"

#include <memory>

namespace waylandbench {

class BareWaylandClient {
  public:
    // Connects and shows the host surface; the scene is not shown yet.
    BareWaylandClient();
    ~BareWaylandClient();

    // Draws the scene into a new subsurface and waits until the compositor has it.
    void showScene(const linuxbench::PanelScene& scene);
    void removeScene();
    // The poll() loop with its timer, for that long.
    void idle(int milliseconds);

    struct State;

  private:
    std::unique_ptr<State> m_state;
};

} // namespace waylandbench
