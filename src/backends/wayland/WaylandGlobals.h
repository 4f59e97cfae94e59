#pragma once
// The compositor's globals that the backend binds on the host's connection, and the objects made
// from them, all on the backend's own event queue. Only the backend's own files see them.

#include <wayland-client.h>

struct zwlr_layer_shell_v1;

namespace platform {

class WaylandBackend;

struct WaylandGlobals {
    wl_display* display{nullptr};
    // The backend's queue, and the display as a proxy on it: what is made from it (the registry, the
    // sync callbacks) and from those (every global, surface and buffer) is dispatched there.
    wl_event_queue* queue{nullptr};
    wl_display* queuedDisplay{nullptr};
    wl_registry* registry{nullptr};
    wl_compositor* compositor{nullptr};
    wl_subcompositor* subcompositor{nullptr};
    wl_shm* shm{nullptr};
    wl_seat* seat{nullptr};
    wl_pointer* pointer{nullptr};
    wl_output* output{nullptr};
    zwlr_layer_shell_v1* layerShell{nullptr}; // bound on first use
    uint32_t layerShellName{0};               // 0: not offered
    uint32_t layerShellVersion{0};            // as offered
    uint32_t seatVersion{0};
    uint32_t pointerVersion{0};

    // Makes the queue and binds what the registry announces on it; then a round trip on the queue
    // brings in the output's description.
    void bind(WaylandBackend& backend);
    // Binds the layer shell where it is offered and not bound yet.
    void bindLayerShell();
    void releaseOutput();
    // Destroys every object and the queue.
    void release();
};

} // namespace platform
