#pragma once
// The compositor's globals that the backend binds on the host's connection, and the objects made
// from them. Only the backend's own files see them.

#include <wayland-client.h>

struct zwlr_layer_shell_v1;

namespace platform {

class WaylandBackend;

struct WaylandGlobals {
    wl_display* display{nullptr};
    wl_registry* registry{nullptr};
    wl_compositor* compositor{nullptr};
    wl_subcompositor* subcompositor{nullptr};
    wl_shm* shm{nullptr};
    wl_seat* seat{nullptr};
    wl_pointer* pointer{nullptr};
    wl_touch* touch{nullptr};
    wl_keyboard* keyboard{nullptr};
    wl_output* output{nullptr};
    zwlr_layer_shell_v1* layerShell{nullptr};
    uint32_t seatVersion{0};
    uint32_t pointerVersion{0};

    // Whether the operator has a device that can confirm a message box.
    bool seatHasInput() const { return pointer || touch || keyboard; }

    // Binds what the registry announces; then a round trip brings in the output's description.
    void bind(WaylandBackend& backend);
    void release();
};

} // namespace platform
