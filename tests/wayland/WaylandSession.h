#pragma once
// What the Wayland tests need of the private compositor that scripts/with-wayland.sh started:
// screenshots of the whole output (weston-screenshooter, or grim on wlroots) and, on sway, a pointer of their
// own (wlroots' virtual pointer) that the compositor routes like a real one.

#include "backends/cairo/FormSnapshot.h"

#include <memory>
#include <optional>
#include <string>

namespace waylandtest {

// "weston", "sway" or "cage", as the script says; empty outside it.
std::string compositor();

// The output as it shows now; nothing when the screenshot tool failed. With
// OSTREL_WAYLAND_LAST_SCREENSHOT=FILE.png, the last one is also kept there.
std::optional<platform::FormPixels> screenshot();

// The pixels of want match the screenshot's at (x, y), every one.
bool showsAt(const platform::FormPixels& screen, const platform::FormPixels& want, int x, int y);

class VirtualPointer {
  public:
    // On a compositor that offers zwlr_virtual_pointer_manager_v1; fails otherwise.
    VirtualPointer(int outputWidth, int outputHeight);
    ~VirtualPointer();
    void moveTo(int x, int y);
    void press(bool down);

    struct State;

  private:
    std::unique_ptr<State> m_state;
};

} // namespace waylandtest
