#pragma once
// The seat's devices as the compositor announces them: its pointer, touch and keyboard, each bound
// while the seat has it and released when it goes, their events handed to the backend.

#include <wayland-client.h>

namespace platform {

struct WaylandGlobals;

// Listens to the seat's capabilities; data is the WaylandBackend.
extern const wl_seat_listener kSeatListener;

// Releases the devices still bound (at the backend's end).
void releaseSeatDevices(WaylandGlobals& globals);

} // namespace platform
