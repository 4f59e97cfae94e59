/*
 * Takes pictures of the compositor's output, compares pixel blocks with them and moves a pointer
 * through wlroots' virtual pointer protocol. A screenshot runs the compositor's own tool as a
 * child process, reads the PNG it leaves and hands back plain pixels, which showsAt compares with
 * an expected block. The pointer has its own Wayland connection, apart from the one under test,
 * and each of its actions waits until the compositor has handled it. The code under test must
 * still run its own event loop afterwards to see the input.
 */
#include "WaylandSession.h"

#include "wlr-virtual-pointer-client-protocol.h"

#include <cairo.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace waylandtest {

std::string compositor() {
    const char* name = std::getenv("OSTREL_WAYLAND_COMPOSITOR");
    return name ? name : "";
}

namespace {

// Cairo returns a surface object even when the file cannot be read, with the error in its status,
// so the failure path destroys it too.
std::optional<platform::FormPixels> readPng(const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_surface_t* rgb = surface;
    platform::FormPixels pixels;
    pixels.width = cairo_image_surface_get_width(rgb);
    pixels.height = cairo_image_surface_get_height(rgb);
    int stride = cairo_image_surface_get_stride(rgb);
    const unsigned char* data = cairo_image_surface_get_data(rgb);
    for (int y = 0; y < pixels.height; ++y) {
        // The stride is in bytes and may exceed width * 4, so each row is found from the byte
        // pointer before the cast to pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        // Cairo leaves the top byte of an RGB24 pixel undefined; setting it to FF gives every
        // pixel a defined, opaque alpha.
        for (int x = 0; x < pixels.width; ++x)
            pixels.argb.push_back(row[x] | 0xFF000000u);
    }
    cairo_surface_destroy(surface);
    return pixels;
}

} // namespace

std::optional<platform::FormPixels> screenshot() {
    namespace fs = std::filesystem;
    // A folder of its own for each shot: weston-screenshooter picks its own file name in the
    // current directory, so the PNG is found by its extension and must not be mixed up with an
    // older one.
    fs::path folder =
        fs::path(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") /
        ("shots-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    // The folder's name is ours, made of digits: nothing from outside reaches the command.
    std::string command = compositor() != "weston"
                              ? "grim '" + (folder / "shot.png").string() + "'"
                              : "cd '" + folder.string() + "' && weston-screenshooter >/dev/null 2>&1";
    std::optional<platform::FormPixels> pixels;
    // A tool that exits with an error leaves pixels empty, and the folder is still removed below.
    if (std::system(command.c_str()) == 0) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".png") {
                pixels = readPng(entry.path());
                // For a person to look at: the last screenshot of the run.
                if (const char* keep = std::getenv("OSTREL_WAYLAND_LAST_SCREENSHOT"))
                    fs::copy_file(entry.path(), keep, fs::copy_options::overwrite_existing);
            }
    }
    fs::remove_all(folder);
    return pixels;
}

// A block that reaches past the screen counts as not shown, before any pixel is read: 100 pixels
// wide at x = 1200 ends at 1300, beyond 1280. Alpha is masked out, as readPng forces it to FF and
// the wanted pixels may carry another.
bool showsAt(const platform::FormPixels& screen, const platform::FormPixels& want, int x, int y) {
    if (x < 0 || y < 0 || x + want.width > screen.width || y + want.height > screen.height) return false;
    for (int j = 0; j < want.height; ++j)
        for (int i = 0; i < want.width; ++i)
            if ((screen.at(x + i, y + j) & 0xFFFFFF) != (want.at(i, j) & 0xFFFFFF)) return false;
    return true;
}

struct VirtualPointer::State {
    wl_display* display{nullptr};
    wl_registry* registry{nullptr};
    zwlr_virtual_pointer_manager_v1* manager{nullptr};
    zwlr_virtual_pointer_v1* pointer{nullptr};
    int width{0};
    int height{0};
    // Timestamp of the last event sent; each motion or button adds 10 first, so times rise from
    // event to event.
    uint32_t time{0};
};

namespace {

// Runs inside the constructor's first roundtrip, once for each global the compositor announces,
// and binds only the pointer manager. The library keeps a pointer to this table, so it has static
// lifetime; global_remove needs a function even though it does nothing, as libwayland aborts on a
// missing handler.
const wl_registry_listener kRegistry = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto* state = static_cast<VirtualPointer::State*>(data);
            if (std::string_view(interface) == zwlr_virtual_pointer_manager_v1_interface.name)
                state->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

} // namespace

// The order matters: the listener is set before the first roundtrip, which delivers the globals,
// so only after it does a null manager mean that the protocol is not offered. The second roundtrip
// has the compositor create the pointer before any motion is sent.
VirtualPointer::VirtualPointer(int outputWidth, int outputHeight) : m_state(std::make_unique<State>()) {
    m_state->width = outputWidth;
    m_state->height = outputHeight;
    m_state->display = wl_display_connect(nullptr);
    if (!m_state->display) throw std::runtime_error("no compositor for the virtual pointer");
    m_state->registry = wl_display_get_registry(m_state->display);
    wl_registry_add_listener(m_state->registry, &kRegistry, m_state.get());
    wl_display_roundtrip(m_state->display);
    if (!m_state->manager) throw std::runtime_error("the compositor offers no virtual pointer");
    m_state->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_state->manager, nullptr);
    wl_display_roundtrip(m_state->display);
}

// The protocol objects go before the connection they belong to. Each is checked for null because
// the matching destroy calls do not accept it.
VirtualPointer::~VirtualPointer() {
    if (m_state->pointer) zwlr_virtual_pointer_v1_destroy(m_state->pointer);
    if (m_state->manager) zwlr_virtual_pointer_manager_v1_destroy(m_state->manager);
    if (m_state->registry) wl_registry_destroy(m_state->registry);
    if (m_state->display) wl_display_disconnect(m_state->display);
}

// The position is sent as a fraction of the extent given to the constructor: x = 640 of 1280 is
// the middle. Coordinates must not be negative, since the cast would turn them into huge unsigned
// values. The frame ends the group of events, and the roundtrip returns once the compositor has
// processed it.
void VirtualPointer::moveTo(int x, int y) {
    zwlr_virtual_pointer_v1_motion_absolute(m_state->pointer, m_state->time += 10, static_cast<uint32_t>(x),
                                            static_cast<uint32_t>(y), static_cast<uint32_t>(m_state->width),
                                            static_cast<uint32_t>(m_state->height));
    zwlr_virtual_pointer_v1_frame(m_state->pointer);
    wl_display_roundtrip(m_state->display);
}

void VirtualPointer::press(bool down) {
    zwlr_virtual_pointer_v1_button(m_state->pointer, m_state->time += 10, BTN_LEFT,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(m_state->pointer);
    wl_display_roundtrip(m_state->display);
}

} // namespace waylandtest
