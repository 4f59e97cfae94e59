// The backend's touch and keyboard input: the first touch point as the pointer's left button, and
// the keys that confirm a message box.

#include "backends/wayland/WaylandBackend.h"

#include "backends/wayland/WaylandMessageBox.h"
#include "backends/wayland/WaylandWindow.h"

#include <utility>

namespace platform {

namespace {

constexpr int16_t kLeftButton = 1;

} // namespace

void WaylandBackend::touchDown(wl_surface* surface, int32_t id, double x, double y) {
    if (m_touchId) return;
    m_touchId = id;
    m_touchSurface = surface;
    m_touchX = x;
    m_touchY = y;
    if (modalLoopRunning()) {
        if (m_messageBox) m_messageBox->pointerButton(surface, x, y, kLeftButton, true);
        return;
    }
    if (WaylandWindow* window = windowOf(surface)) window->pointerPressed(x, y, kLeftButton);
}

void WaylandBackend::touchMoved(int32_t id, double x, double y) {
    if (m_touchId != id) return;
    m_touchX = x;
    m_touchY = y;
    if (modalLoopRunning()) return;
    if (WaylandWindow* window = windowOf(m_touchSurface))
        window->pointerMoved(x, y, static_cast<int16_t>(m_buttons | kLeftButton));
}

void WaylandBackend::touchUp(int32_t id) {
    if (m_touchId != id) return;
    m_touchId.reset();
    wl_surface* surface = std::exchange(m_touchSurface, nullptr);
    if (modalLoopRunning()) {
        if (m_messageBox) m_messageBox->pointerButton(surface, m_touchX, m_touchY, kLeftButton, false);
        return;
    }
    if (WaylandWindow* window = windowOf(surface)) window->pointerReleased(m_buttons);
}

void WaylandBackend::touchCancelled() {
    if (!m_touchId) return;
    m_touchId.reset();
    wl_surface* surface = std::exchange(m_touchSurface, nullptr);
    // Lifted nowhere: a box is not confirmed by it, a drag ends where it stands.
    if (modalLoopRunning()) {
        if (m_messageBox) m_messageBox->pointerButton(nullptr, 0, 0, kLeftButton, false);
        return;
    }
    if (WaylandWindow* window = windowOf(surface)) window->pointerReleased(m_buttons);
}

void WaylandBackend::keyPressed(uint32_t key) {
    if (modalLoopRunning() && m_messageBox) m_messageBox->keyPressed(key);
}

} // namespace platform
