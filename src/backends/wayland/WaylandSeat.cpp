/*
 * Keeps one pointer, touch and keyboard proxy in WaylandGlobals in step with what the seat offers,
 * and passes their events on to the backend. A capabilities event reaches seatCapabilities, which
 * creates each newly offered device with its listener and releases each one no longer offered. The
 * same data pointer, the backend, goes from the seat's listener to those of the devices. A null
 * field in the globals means that the device is not bound, and both creation and release rely on
 * that.
 */
#include "backends/wayland/WaylandSeat.h"

#include "backends/wayland/WaylandBackend.h"
#include "backends/wayland/WaylandGlobals.h"

#include <unistd.h>

namespace platform {

namespace {

// The cast is unchecked: data must have been registered as a WaylandBackend pointer, not as one to
// a base or another type.
WaylandBackend& backendOf(void* data) {
    return *static_cast<WaylandBackend*>(data);
}

// The library keeps the address of a listener, so these tables are static. Events of no interest
// still get an empty handler, because libwayland aborts when an event arrives for a null slot.
const wl_pointer_listener kPointerListener = {
    .enter =
        [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            // Wayland's fixed-point numbers count 1/256 of a unit: a raw 384 becomes 1.5.
            backendOf(data).pointerEntered(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .leave = [](void* data, wl_pointer*, uint32_t,
                wl_surface* surface) { backendOf(data).pointerLeft(surface); },
    .motion =
        [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            backendOf(data).pointerMoved(wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .button =
        [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
            backendOf(data).pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void* data, wl_pointer*) { backendOf(data).pointerFrame(); },
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = nullptr, // version 8; the pointer is bound at 5
};

const wl_touch_listener kTouchListener = {
    .down =
        [](void* data, wl_touch*, uint32_t, uint32_t, wl_surface* surface, int32_t id, wl_fixed_t x,
           wl_fixed_t y) {
            // The id names this finger until its up event, which brings no position of its own.
            backendOf(data).touchDown(surface, id, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .up = [](void* data, wl_touch*, uint32_t, uint32_t, int32_t id) { backendOf(data).touchUp(id); },
    .motion =
        [](void* data, wl_touch*, uint32_t, int32_t id, wl_fixed_t x, wl_fixed_t y) {
            backendOf(data).touchMoved(id, wl_fixed_to_double(x), wl_fixed_to_double(y));
        },
    .frame = [](void*, wl_touch*) {},
    .cancel = [](void* data, wl_touch*) { backendOf(data).touchCancelled(); },
    .shape = [](void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {},
    .orientation = [](void*, wl_touch*, int32_t, wl_fixed_t) {},
};

const wl_keyboard_listener kKeyboardListener = {
    // Keys are told by their evdev codes, the same under every layout: the keymap is not needed.
    .keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { ::close(fd); },
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
            // Releases are dropped, and so is the repeat rate: the client would have to generate
            // repeats itself, so a held key is told once.
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED) backendOf(data).keyPressed(key);
        },
    .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

// wl_pointer, wl_touch and wl_keyboard all gained release at version 3 of the seat.
template <class Device>
void releaseDevice(Device*& device, uint32_t version, void (*release)(Device*), void (*destroy)(Device*)) {
    if (!device) return;
    // Release tells the compositor that the device is gone, but an older seat doesn't know the
    // request; destroy only frees the proxy on this side.
    if (version >= 3)
        release(device);
    else
        destroy(device);
    // The parameter is a reference to the field in the globals, so clearing it lets a later
    // capabilities event bind the device anew.
    device = nullptr;
}

void releasePointer(WaylandGlobals& globals) {
    releaseDevice(globals.pointer, globals.seatVersion, wl_pointer_release, wl_pointer_destroy);
}
void releaseTouch(WaylandGlobals& globals) {
    releaseDevice(globals.touch, globals.seatVersion, wl_touch_release, wl_touch_destroy);
}
void releaseKeyboard(WaylandGlobals& globals) {
    releaseDevice(globals.keyboard, globals.seatVersion, wl_keyboard_release, wl_keyboard_destroy);
}

void pointerFollows(WaylandGlobals& globals, wl_seat* seat, bool present, void* data) {
    // The event tells the full set each time, not the change, so a device already bound is kept.
    if (present && !globals.pointer) {
        globals.pointer = wl_seat_get_pointer(seat);
        globals.pointerVersion = wl_pointer_get_version(globals.pointer);
        wl_pointer_add_listener(globals.pointer, &kPointerListener, data);
    } else if (!present) {
        releasePointer(globals);
    }
}

void touchFollows(WaylandGlobals& globals, wl_seat* seat, bool present, void* data) {
    if (present && !globals.touch) {
        globals.touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(globals.touch, &kTouchListener, data);
    } else if (!present && globals.touch) {
        // Unlike its siblings, this branch runs only if a touch device was bound; otherwise every
        // capabilities event of a seat without touch would cancel touches.
        releaseTouch(globals);
        // A finger on the window when the screen goes ends its drag there.
        backendOf(data).touchCancelled();
    }
}

void keyboardFollows(WaylandGlobals& globals, wl_seat* seat, bool present, void* data) {
    if (present && !globals.keyboard) {
        globals.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(globals.keyboard, &kKeyboardListener, data);
    } else if (!present) {
        releaseKeyboard(globals);
    }
}

void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    WaylandGlobals& globals = backendOf(data).globals();
    // The capabilities are a bit mask: 3 is pointer (1) plus keyboard (2), so touch (4) is
    // released if it was bound.
    pointerFollows(globals, seat, (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0, data);
    touchFollows(globals, seat, (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0, data);
    keyboardFollows(globals, seat, (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0, data);
}

} // namespace

// The header's extern declaration gives this const external linkage; without it the table would be
// private to this source.
const wl_seat_listener kSeatListener = {
    .capabilities = seatCapabilities,
    .name = [](void*, wl_seat*, const char*) {},
};

// The fields end up null, so a second call does nothing. No touch is cancelled here, unlike when
// the seat loses its touch capability.
void releaseSeatDevices(WaylandGlobals& globals) {
    releasePointer(globals);
    releaseTouch(globals);
    releaseKeyboard(globals);
}

} // namespace platform
