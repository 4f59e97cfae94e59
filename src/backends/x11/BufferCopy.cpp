/*
 * Chooses the surface a window draws on and puts drawn rectangles on the screen. A caller gets the
 * surface from bufferToDraw, draws and flushes it, and then calls show for each changed rectangle,
 * which BackBuffer sends with the stored window and GC. The spare slot is a reference to one owned
 * by the backend and used by its windows in turn, so the backend has to outlive each BufferCopy.
 * copyBufferToWindow is the route without shared memory and converts pixels where the visual's
 * layout differs from cairo's.
 */
#include "backends/x11/BufferCopy.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// An 8-bit channel placed under the visual's mask.
unsigned long channel(uint32_t value, unsigned long mask) {
    // For an empty mask countr_zero gives the full width of the type, and a shift by that much is
    // undefined.
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    // Narrow channels lose their low bits: for mask 0xF800, shift is 11 and bits is 5, so 0xFF
    // becomes 0xFF >> 3 = 31 and lands as 0xF800. Wider ones are filled with zeros from below:
    // with 10 bits, 255 becomes 1020.
    unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
}

// The visual whose pixels are the buffer's memory as it is.
bool isBufferFormat(Display* display, int screen) {
    Visual* visual = DefaultVisual(display, screen);
    // Cairo keeps an RGB24 pixel in a native 32-bit word, red in bits 16 to 23, green in 8 to 15,
    // blue in 0 to 7. The masks have to match as well as the depth, since a 24-bit visual may
    // order its channels otherwise.
    return DefaultDepth(display, screen) == 24 && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

} // namespace

// Shared memory needs the caller's leave, a matching pixel format and the extension, tested in
// that order, so the server is asked only if the first two hold. No buffer is made until
// bufferToDraw.
BufferCopy::BufferCopy(Display* display, int screen, Window window, GC gc, std::unique_ptr<BackBuffer>& spare,
                       bool mayShare)
    : m_display(display), m_screen(screen), m_window(window), m_gc(gc),
      m_mayShare(mayShare && isBufferFormat(display, screen) && XShmQueryExtension(display)), m_spare(spare) {
}

BufferCopy::~BufferCopy() {
    leaveAsSpare();
}

bool BufferCopy::fits(const BackBuffer& buffer, int width, int height) const {
    // A plain buffer where sharing may be tried again, or a shared one where sharing is off, does
    // not do.
    return buffer.surface() && buffer.width() == width && buffer.height() == height &&
           buffer.shared() == m_mayShare;
}

// The slot holds one buffer, so moving this one in destroys any that was there. A buffer without a
// surface is dropped instead of replacing a usable spare.
void BufferCopy::leaveAsSpare() {
    if (m_buffer && m_buffer->surface()) m_spare = std::move(m_buffer);
    m_buffer.reset();
}

cairo_surface_t* BufferCopy::bufferToDraw(int width, int height) {
    if (!m_buffer || !fits(*m_buffer, width, height)) {
        leaveAsSpare();
        if (m_spare && fits(*m_spare, width, height)) {
            m_buffer = std::move(m_spare);
        } else {
            m_buffer = std::make_unique<BackBuffer>(m_display, m_screen, width, height, m_mayShare);
            // The server would not share: the buffers that follow are plain from the start.
            if (m_mayShare && m_buffer->surface() && !m_buffer->shared()) m_mayShare = false;
        }
    }
    // A buffer that failed stays in m_buffer, but fits refuses it, so the next call tries again.
    if (!m_buffer->surface()) return nullptr;
    // A kept or spare buffer may still be read by the server for an earlier show, even one made by
    // another window.
    m_buffer->waitForServer();
    return m_buffer->surface();
}

// Looser than fits: whether the buffer is shared makes no difference to showing what was drawn.
bool BufferCopy::holds(int width, int height) const {
    return m_buffer && m_buffer->surface() && m_buffer->width() == width && m_buffer->height() == height;
}

void BufferCopy::show(const PixelRect& rect) {
    if (!m_buffer) return;
    m_buffer->show(m_window, m_gc, rect);
    m_sharedLastTime = m_buffer->shared();
}

bool canShowBuffers(Display* display, int screen) {
    Visual* visual = DefaultVisual(display, screen);
    XVisualInfo pattern{};
    pattern.visualid = XVisualIDFromVisual(visual);
    int count = 0;
    // The visual's id picks out its own entry; the list belongs to the caller, and its class has
    // to be read before XFree.
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
    bool trueColor = info && count > 0 && info->c_class == TrueColor;
    if (info) XFree(info);
    return trueColor;
}

// rect is in buffer pixels and lands at the same place in the window. It has to lie within the
// buffer, because the conversion loop reads rows and columns without clipping.
void copyBufferToWindow(Display* display, int screen, Window window, GC gc, cairo_surface_t* buffer,
                        const PixelRect& rect) {
    if (rect.empty()) return;
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    auto* data = reinterpret_cast<char*>(cairo_image_surface_get_data(buffer));
    int stride = cairo_image_surface_get_stride(buffer);
    int width = cairo_image_surface_get_width(buffer);
    int height = cairo_image_surface_get_height(buffer);

    if (isBufferFormat(display, screen)) {
        // The buffer's memory is the visual's pixel format: hand it over as it is.
        XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, data, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 32, stride);
        if (!image) return;
        // Cairo's words are in this machine's byte order, while XCreateImage assumes the server's.
        // With the true order set, XPutImage swaps bytes where the two differ.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        XPutImage(display, window, gc, image, rect.x, rect.y, rect.x, rect.y,
                  static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height));
        // XDestroyImage would free the data along with the image.
        image->data = nullptr; // cairo's memory
        XDestroyImage(image);
        return;
    }

    // Any other true-colour visual: pixel by pixel into an image of the server's format.
    XImage* image =
        XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), 32, 0);
    if (!image) return;
    // Xlib worked out bytes_per_line from the server's format, padded to 32 bits: 5 pixels of 16
    // bits take 10 bytes and get 12.
    std::vector<char> pixels(static_cast<std::size_t>(image->bytes_per_line) *
                             static_cast<std::size_t>(rect.height));
    image->data = pixels.data();
    for (int y = 0; y < rect.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(rect.y + y) * stride);
        for (int x = 0; x < rect.width; ++x) {
            uint32_t rgb = row[rect.x + x];
            XPutPixel(image, x, y,
                      channel((rgb >> 16) & 0xFFu, visual->red_mask) |
                          channel((rgb >> 8) & 0xFFu, visual->green_mask) |
                          channel(rgb & 0xFFu, visual->blue_mask));
        }
    }
    XPutImage(display, window, gc, image, 0, 0, rect.x, rect.y, static_cast<unsigned>(rect.width),
              static_cast<unsigned>(rect.height));
    // The vector owns these pixels, so XDestroyImage must not free them.
    image->data = nullptr;
    XDestroyImage(image);
}

} // namespace platform
