/*
 * Brings a rectangle of the cairo back buffer to an X window by one of two ways. BufferCopy::copy
 * asks shareFor for a shared image of the buffer's size, copies the rows into it and has the
 * server read them from there. When sharing is impossible it falls back to copyBufferToWindow,
 * which sends the pixels through the connection and converts them if the visual's format differs.
 * A failed attempt at sharing clears m_mayShare for good, so it is not repeated at every paint.
 */
#include "platform/backends/linux/BufferCopy.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// An 8-bit channel placed under the visual's mask.
unsigned long channel(uint32_t value, unsigned long mask) {
    // The lowest set bit gives the shift and the number of set bits the width, which supposes that
    // a mask is one unbroken run. For mask 0xF800 the shift is 11 and the width 5, so 255 becomes
    // 255 >> 3 = 31 and then 31 << 11 = 0xF800. A 10-bit channel widens instead: 255 << 2 = 1020.
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
}

// The visual whose pixels are the buffer's memory as it is.
bool isBufferFormat(Display* display, int screen) {
    Visual* visual = DefaultVisual(display, screen);
    return DefaultDepth(display, screen) == 24 && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

bool sharingSwitchedOff() {
    const char* value = std::getenv("OSTREL_X11_NO_SHM");
    return value && std::string_view(value) == "1";
}

// Xlib reports a refused attach (a server on another machine) only to the error handler.
bool attachRefused = false;
int noteRefusal(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// XShmAttach only queues a request, so its result says nothing about the server's answer. The
// first XSync delivers errors of earlier requests to the previous handler, and the second waits
// for the attach while noteRefusal is installed. Without them a foreign error could count as a
// refusal, or the refusal could reach the wrong handler.
bool attachTrapped(Display* display, XShmSegmentInfo& segment) {
    XSync(display, False);
    attachRefused = false;
    XErrorHandler previous = XSetErrorHandler(noteRefusal);
    bool attached = XShmAttach(display, &segment) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return attached && !attachRefused;
}

} // namespace

struct BufferCopy::SharedImage {
    explicit SharedImage(Display* shown) : display(shown) {}
    // Each part is released only if it was set up, so an image abandoned halfway through shareFor
    // cleans up properly. The server is told to detach before the local mapping goes.
    ~SharedImage() {
        if (attached) XShmDetach(display, &segment);
        if (image) XDestroyImage(image); // leaves the segment's memory alone
        if (segment.shmaddr) shmdt(segment.shmaddr);
    }
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    Display* display;
    XShmSegmentInfo segment{};
    XImage* image{nullptr};
    bool attached{false};
    // The last put's request: the server reads the segment until it has processed it.
    unsigned long lastPut{0};
};

BufferCopy::BufferCopy(Display* display, int screen, Window window, GC gc)
    : m_display(display), m_screen(screen), m_window(window), m_gc(gc),
      m_mayShare(!sharingSwitchedOff() && isBufferFormat(display, screen) && XShmQueryExtension(display)) {}

// Defined here because the unique_ptr needs the complete SharedImage to destroy it, and the header
// only declares that type.
BufferCopy::~BufferCopy() = default;

// Keeps the image while the size stays the same and builds a new one otherwise. On true, m_shared
// is set and fits; on false, m_shared is empty and m_mayShare is off.
bool BufferCopy::shareFor(int width, int height) {
    if (m_shared && m_shared->image->width == width && m_shared->image->height == height) return true;
    m_shared.reset();
    auto shared = std::make_unique<SharedImage>(m_display);
    shared->image =
        XShmCreateImage(m_display, DefaultVisual(m_display, m_screen), 24, ZPixmap, nullptr, &shared->segment,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!shared->image) return m_mayShare = false;
    const auto bytes = static_cast<size_t>(shared->image->bytes_per_line) * static_cast<size_t>(height);
    shared->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shared->segment.shmid < 0) return m_mayShare = false;
    void* memory = shmat(shared->segment.shmid, nullptr, 0);
    // shmat reports failure as -1, not as null. The address then stays null, which skips the
    // attach below and leads to the fallback.
    if (memory != reinterpret_cast<void*>(-1)) shared->segment.shmaddr = static_cast<char*>(memory);
    shared->image->data = shared->segment.shmaddr;
    shared->segment.readOnly = False;
    // The server attaches by the segment's id, and attachTrapped waits for its answer, so the
    // removal that follows cannot overtake the attach.
    shared->attached = shared->segment.shmaddr && attachTrapped(m_display, shared->segment);
    // Gone once both sides have let go of it, even if this process ends abruptly.
    shmctl(shared->segment.shmid, IPC_RMID, nullptr);
    if (!shared->attached) return m_mayShare = false;
    m_shared = std::move(shared);
    return true;
}

// The rectangle is in buffer pixels and lands at the same place in the window. It is not clipped
// here, so it must lie within the buffer.
void BufferCopy::copy(cairo_surface_t* buffer, const PixelRect& rect) {
    if (rect.empty()) return;
    const int width = cairo_image_surface_get_width(buffer);
    const int height = cairo_image_surface_get_height(buffer);
    m_sharedLastTime = m_mayShare && shareFor(width, height);
    if (!m_sharedLastTime) {
        copyBufferToWindow(m_display, m_screen, m_window, m_gc, buffer, rect);
        return;
    }
    SharedImage& shared = *m_shared;
    // The previous put may still be unread by the server, and writing now would mix new pixels
    // into the old picture. The wait is skipped when Xlib already knows that request to be done.
    if (LastKnownRequestProcessed(m_display) < shared.lastPut) XSync(m_display, False);
    const auto* from = reinterpret_cast<const char*>(cairo_image_surface_get_data(buffer));
    const int stride = cairo_image_surface_get_stride(buffer);
    const auto rowBytes = static_cast<size_t>(rect.width) * 4;
    // Source and target each use their own row length, as the two may be padded differently. With
    // 3200 bytes per row, x = 10 and y = 2 start at 2 * 3200 + 10 * 4 = 6440.
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        std::memcpy(shared.image->data + static_cast<ptrdiff_t>(y) * shared.image->bytes_per_line +
                        rect.x * 4,
                    from + static_cast<ptrdiff_t>(y) * stride + rect.x * 4, rowBytes);
    XShmPutImage(m_display, m_window, m_gc, shared.image, rect.x, rect.y, rect.x, rect.y,
                 static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), False);
    // NextRequest is the number the next request will get, so one less is the put just issued. No
    // completion event is asked for, which leaves this number as the only sign of when the segment
    // is free again.
    shared.lastPut = NextRequest(m_display) - 1;
    // The request is small and would wait in Xlib's buffer; a plain image's size sends itself.
    XFlush(m_display);
}

bool canShowBuffers(Display* display, int screen) {
    Visual* visual = DefaultVisual(display, screen);
    XVisualInfo pattern{};
    pattern.visualid = XVisualIDFromVisual(visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
    bool trueColor = info && count > 0 && info->c_class == TrueColor;
    if (info) XFree(info);
    return trueColor;
}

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
        // The pixels are native 32-bit words, while XCreateImage assumes the server's byte order.
        // Naming the real order lets Xlib swap the bytes when the two differ.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        XPutImage(display, window, gc, image, rect.x, rect.y, rect.x, rect.y,
                  static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height));
        image->data = nullptr; // cairo's memory
        XDestroyImage(image);
        return;
    }

    // Any other true-colour visual: pixel by pixel into an image of the server's format.
    XImage* image =
        XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), 32, 0);
    if (!image) return;
    // The image was created without data so that Xlib works out the row length for the server's
    // format; the memory is sized from that. It covers just the rectangle, hence the source
    // position 0, 0 in the put.
    std::vector<char> pixels(static_cast<std::size_t>(image->bytes_per_line) *
                             static_cast<std::size_t>(rect.height));
    image->data = pixels.data();
    for (int y = 0; y < rect.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(rect.y + y) * stride);
        for (int x = 0; x < rect.width; ++x) {
            // A pixel is 0x00RRGGBB. On a 5-6-5 visual 0x00336699 gives 6, 25 and 19, which
            // combine to 0x3333.
            uint32_t rgb = row[rect.x + x];
            XPutPixel(image, x, y,
                      channel((rgb >> 16) & 0xFFu, visual->red_mask) |
                          channel((rgb >> 8) & 0xFFu, visual->green_mask) |
                          channel(rgb & 0xFFu, visual->blue_mask));
        }
    }
    XPutImage(display, window, gc, image, 0, 0, rect.x, rect.y, static_cast<unsigned>(rect.width),
              static_cast<unsigned>(rect.height));
    // XDestroyImage would free the data, but the vector owns it.
    image->data = nullptr;
    XDestroyImage(image);
}

} // namespace platform
