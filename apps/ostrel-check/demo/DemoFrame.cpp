/*
 * Composes one picture of the panel in memory and hands it out as a PNG file, a byte count or raw
 * pixels. All drawing happens in the constructor, the host screen first and the component's window
 * over it, so the other methods only read the finished surface.
 */
#include "ostrel-check/DemoFrame.h"

#include "ostrel-check/DemoHost.h"

#include <stdexcept>

namespace player {

DemoFrame::DemoFrame(DemoHost& demo) {
    const HostScreenState& screen = demo.screen();
    m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height));
    platform::CairoHandle context(cairo_create(m_surface.get()));
    cairo_t* cr = context.get();
    paintHostScreen(cr, screen);
    platform::Backend& backend = demo.backend().backend();
    if (ostrel::CheckForm* window = demo.window())
        paintComponentWindow(cr, *window, backend.nativeTwipsPerPixelX(), backend.nativeTwipsPerPixelY());
    // The context is released and the surface flushed because pixels() reads the image memory
    // directly, past cairo.
    context.reset();
    cairo_surface_flush(m_surface.get());
}

void DemoFrame::writePng(const std::string& path) const {
    cairo_status_t status = cairo_surface_write_to_png(m_surface.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write the frame " + path + ": " + cairo_status_to_string(status));
}

size_t DemoFrame::pngBytes() const {
    size_t bytes = 0;
    // Cairo hands over the encoded file in pieces; the callback adds up their lengths and keeps
    // none of the bytes.
    cairo_surface_write_to_png_stream(
        m_surface.get(),
        [](void* counter, const unsigned char*, unsigned int length) {
            *static_cast<size_t*>(counter) += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

Argb32Frame DemoFrame::pixels() const {
    // RGB24 keeps each pixel in a 32-bit word as ARGB32 does, the top byte unused.
    return {cairo_image_surface_get_data(m_surface.get()), cairo_image_surface_get_width(m_surface.get()),
            cairo_image_surface_get_height(m_surface.get()), cairo_image_surface_get_stride(m_surface.get())};
}

} // namespace player
