/*
 * Shows the backend's modal message box, a prompt with an OK button, on a surface of its own drawn
 * with cairo and Pango into one shared memory buffer. The constructor measures the text, places
 * the box and gives the surface its role. Drawing waits for m_configured and runs from the
 * backend's paintAndFlush. Button events change only m_pressed, m_confirmed and m_painted; the
 * next paintPending draws the result. The backend asks confirmed() whether to go on waiting, then
 * destroys the box.
 */
#include "backends/wayland/WaylandMessageBox.h"

#include "backends/cairo/MessageBoxLayout.h"
#include "backends/common/ConfirmAfter.h"
#include "backends/wayland/LayerShell.h"
#include "backends/wayland/ShmBuffer.h"
#include "backends/wayland/WaylandBackend.h"
#include "backends/wayland/WaylandGlobals.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace platform {

namespace {

void fill(cairo_t* cr, const PixelRect& r, double grey) {
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
}

// Used both to measure and to draw, so the text wraps the same way in both and fits the size
// computed for it. Pango copies the font description, so it is freed at once; the width is in
// Pango units, hence the factor. A word longer than a line is broken inside.
GObjectHandle<PangoLayout> makeLayout(cairo_t* cr, const std::string& text) {
    GObjectHandle<PangoLayout> layout(pango_cairo_create_layout(cr));
    PangoFontDescription* font = pango_font_description_from_string("Sans 9");
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_width(layout.get(), MessageBoxLayout::kLongestLine * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    return layout;
}

// The size the compositor suggests is ignored: the box keeps the one measured from its text.
const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure = [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t,
                    uint32_t) { static_cast<WaylandMessageBox*>(data)->layerConfigured(serial); },
    .closed = [](void* data, zwlr_layer_surface_v1*) { (void)data; },
};

} // namespace

WaylandMessageBox::WaylandMessageBox(WaylandBackend& backend, std::string prompt)
    : m_backend(backend), m_prompt(std::move(prompt)) {
    // Without a delay from the environment m_confirmBy stays empty, and time alone never confirms
    // the box.
    if (auto after = confirmAfterFromEnvironment()) m_confirmBy = std::chrono::steady_clock::now() + *after;
    {
        // Pango needs a cairo context to measure with, and no buffer exists before the size is
        // known: one pixel is enough.
        SurfaceHandle probe(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
        CairoHandle cr(cairo_create(probe.get()));
        PangoRectangle extent{};
        pango_layout_get_pixel_extents(makeLayout(cr.get(), m_prompt).get(), nullptr, &extent);
        MessageBoxLayout layout(extent.width, extent.height);
        m_width = layout.width();
        m_height = layout.height();
        m_button = layout.button();
    }
    const OutputMetrics& output = m_backend.output();
    // Centred on the output: 1920 pixels and a box of 300 give 810. An output smaller than the
    // box, or of size 0 because no mode arrived, gives 0.
    m_x = std::max(0, (output.widthPixels - m_width) / 2);
    m_y = std::max(0, (output.heightPixels - m_height) / 2);
    if (!m_backend.connected()) return;
    WaylandGlobals& globals = m_backend.globals();
    m_surface = wl_compositor_create_surface(globals.compositor);
    if (wl_surface* host = m_backend.hostSurface()) {
        m_subsurface = wl_subcompositor_get_subsurface(globals.subcompositor, m_surface, host);
        // Desynchronized, the box's own commits show at once; synchronized, each repaint would
        // wait for a commit of the host's surface.
        wl_subsurface_set_desync(m_subsurface);
        wl_subsurface_set_position(m_subsurface, m_x, m_y);
        wl_subsurface_place_above(m_subsurface, host);
        // The position and the stacking take effect only with the parent's commit.
        m_backend.commitHost();
        // A subsurface gets no configure event, so painting may start now.
        m_configured = true;
    } else if (zwlr_layer_shell_v1* layerShell = m_backend.layerShell()) {
        m_layer = zwlr_layer_shell_v1_get_layer_surface(
            layerShell, m_surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "ostrel-check-message");
        zwlr_layer_surface_v1_add_listener(m_layer, &kLayerListener, this);
        zwlr_layer_surface_v1_set_size(m_layer, static_cast<uint32_t>(m_width),
                                       static_cast<uint32_t>(m_height));
        // Unanchored, the compositor centres it; the box takes the keyboard of no one either.
        zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, 0);
        // This commit carries no buffer: it asks for the first configure, and a buffer may be
        // attached only after that is acknowledged.
        wl_surface_commit(m_surface);
    } else {
        // The host's surface went and nothing takes its place: a box nobody sees is not waited for.
        m_backend.report("a message box cannot be shown without the host's surface: \"" + m_prompt + "\"");
        m_confirmed = true;
    }
}

WaylandMessageBox::~WaylandMessageBox() {
    // The role objects go before the surface they were made for.
    if (m_subsurface) wl_subsurface_destroy(m_subsurface);
    if (m_layer) zwlr_layer_surface_v1_destroy(m_layer);
    m_buffer.reset();
    if (m_surface) wl_surface_destroy(m_surface);
    m_backend.commitHost();
}

bool WaylandMessageBox::confirmed() const {
    return m_confirmed || (m_confirmBy && std::chrono::steady_clock::now() >= *m_confirmBy);
}

PixelRect WaylandMessageBox::buttonOnHost() const {
    return {m_x + m_button.x, m_y + m_button.y, m_button.width, m_button.height};
}

void WaylandMessageBox::layerConfigured(uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
    m_configured = true;
}

void WaylandMessageBox::paintPending() {
    // A paint that finds the buffer busy leaves m_painted false, so the next call tries again.
    if (!m_surface || !m_configured || m_painted) return;
    paint();
}

void WaylandMessageBox::paint() {
    if (!m_buffer) {
        try {
            m_buffer = std::make_unique<ShmBuffer>(m_backend.globals().shm, m_width, m_height);
        } catch (const std::exception& failure) {
            m_backend.report(failure.what());
            m_confirmed = true; // a box that cannot show cannot be waited for
            return;
        }
    }
    // The compositor may still be reading these bytes; drawing now could show a half-painted box.
    if (m_buffer->busy()) return;
    {
        CairoHandle cr(cairo_create(m_buffer->surface()));
        fill(cr.get(), {0, 0, m_width, m_height}, 0.25);
        // One pixel smaller on each side, so the darker fill beneath remains as a border.
        fill(cr.get(), {1, 1, m_width - 2, m_height - 2}, 0.94);
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_move_to(cr.get(), MessageBoxLayout::kMargin, MessageBoxLayout::kMargin);
        pango_cairo_show_layout(cr.get(), makeLayout(cr.get(), m_prompt).get());
        fill(cr.get(), m_button, m_pressed ? 0.45 : 0.35);
        fill(cr.get(), {m_button.x + 1, m_button.y + 1, m_button.width - 2, m_button.height - 2},
             m_pressed ? 0.80 : 0.88);
        GObjectHandle<PangoLayout> ok = makeLayout(cr.get(), "OK");
        PangoRectangle extent{};
        pango_layout_get_pixel_extents(ok.get(), nullptr, &extent);
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_move_to(cr.get(), m_button.x + (m_button.width - extent.width) / 2.0,
                      m_button.y + (m_button.height - extent.height) / 2.0);
        pango_cairo_show_layout(cr.get(), ok.get());
    }
    // Attach and damage are only pending state until the commit applies them together.
    wl_surface_attach(m_surface, m_buffer->attachable(), 0, 0);
    wl_surface_damage_buffer(m_surface, 0, 0, m_width, m_height);
    wl_surface_commit(m_surface);
    m_painted = true;
}

bool WaylandMessageBox::onButton(wl_surface* surface, double x, double y) const {
    // A null surface, as a cancelled touch passes, is never on the button. The fraction is cut
    // off: 12.7 counts as pixel 12.
    return surface && surface == m_surface && m_button.contains(static_cast<int>(x), static_cast<int>(y));
}

void WaylandMessageBox::pointerButton(wl_surface* surface, double x, double y, int16_t button, bool pressed) {
    if (button != 1) return;
    if (pressed) {
        m_pressed = onButton(surface, x, y);
    } else {
        // Only a press and a release both on the button confirm; sliding off before letting go
        // calls it off.
        if (m_pressed && onButton(surface, x, y)) m_confirmed = true;
        m_pressed = false;
    }
    m_painted = false;
}

} // namespace platform
