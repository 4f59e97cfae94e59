/*
 * Draws a form's whole window once into an image surface and hands it out as pixels in memory or
 * as a PNG file. Both ways go through render, which checks the scale, sizes the surface from the
 * form's geometry and runs a FormPainter made for that one call. The overloads without a scale
 * read the form's own twips per pixel and pass them on. Failures come out as exceptions.
 */
#include "backends/cairo/FormSnapshot.h"

#include "backends/cairo/CairoHandles.h"
#include "backends/cairo/FormPainter.h"

#include <stdexcept>

namespace platform {

namespace {

PixelScale nativeScale(Form& form) {
    return {form.nativeTwipsPerPixelX(), form.nativeTwipsPerPixelY()};
}

SurfaceHandle render(Form& form, PixelScale scale, int bufferScale = 1) {
    // The comparisons are negated so that a NaN scale is refused too: NaN > 0 is false.
    if (!(scale.twipsPerPixelX > 0.0f) || !(scale.twipsPerPixelY > 0.0f) || bufferScale < 1)
        throw std::invalid_argument("a snapshot needs a positive number of twips per pixel");
    FormGeometry geometry(form, scale);
    SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, geometry.windowWidth() * bufferScale,
                                                     geometry.windowHeight() * bufferScale));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(geometry.windowWidth()) + " x " +
                                 std::to_string(geometry.windowHeight()) + " pixel snapshot surface");
    // The painter keeps working in window pixels while cairo enlarges: at bufferScale 2 a 300 x
    // 200 window fills a 600 x 400 surface.
    cairo_surface_set_device_scale(surface.get(), bufferScale, bufferScale);
    FormPainter painter(scale);
    CairoHandle cr(cairo_create(surface.get()));
    painter.paint(cr.get(), form, geometry.windowRect());
    // Pending drawing must reach the surface's memory before a caller reads it directly.
    cairo_surface_flush(surface.get());
    return surface;
}

} // namespace

FormPixels renderFormPixels(Form& form, PixelScale scale, int bufferScale) {
    SurfaceHandle surface = render(form, scale, bufferScale);
    FormPixels pixels;
    // Buffer pixels, so the window's size times bufferScale.
    pixels.width = cairo_image_surface_get_width(surface.get());
    pixels.height = cairo_image_surface_get_height(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    pixels.argb.reserve(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        // RGB24 leaves the top byte undefined; setting it makes each pixel opaque, as 0xFFC0C0C0.
        for (int x = 0; x < pixels.width; ++x)
            pixels.argb.push_back(row[x] | 0xFF000000u);
    }
    return pixels;
}

FormPixels renderFormPixels(Form& form) {
    return renderFormPixels(form, nativeScale(form));
}

void renderFormToPng(Form& form, const std::string& path, float twipsPerPixelX, float twipsPerPixelY) {
    SurfaceHandle surface = render(form, {twipsPerPixelX, twipsPerPixelY});
    cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write the snapshot '" + path +
                                 "': " + cairo_status_to_string(status) +
                                 "; check that its folder exists and can be written");
}

void renderFormToPng(Form& form, const std::string& path) {
    PixelScale scale = nativeScale(form);
    renderFormToPng(form, path, scale.twipsPerPixelX, scale.twipsPerPixelY);
}

} // namespace platform
