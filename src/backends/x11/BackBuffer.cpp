/*
 * Holds the pixels that cairo draws into and copies rectangles of them to a window. Where the X
 * server accepts it, they lie in a shared memory segment that the server reads itself; otherwise
 * they are an ordinary cairo surface sent through copyBufferToWindow. In the shared case show
 * returns before the server has read the pixels, so waitForServer has to run before they are drawn
 * over.
 */
#include "backends/x11/BackBuffer.h"

#include "backends/x11/BufferCopy.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform {

namespace {

// Xlib reports a refused attach (a server on another machine) only to the error handler.
bool attachRefused = false;
int noteRefusal(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// The first sync lets errors of earlier requests reach the old handler, so they are not taken for
// a refusal. The second brings in the answer to the attach while noteRefusal is still installed.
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

// The image, the address and the attached flag start out null or false, so whichever step of
// share() fails, the destructor undoes just what was done. The display must still be open then.
struct BackBuffer::Segment {
    explicit Segment(Display* shown) : display(shown) {}
    ~Segment() {
        if (attached) XShmDetach(display, &info);
        if (image) XDestroyImage(image); // leaves the segment's memory alone
        if (info.shmaddr) shmdt(info.shmaddr);
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    Display* display;
    XShmSegmentInfo info{};
    XImage* image{nullptr};
    bool attached{false};
    // The last show's request: the server reads the segment until it has processed it.
    unsigned long lastPut{0};
};

BackBuffer::BackBuffer(Display* display, int screen, int width, int height, bool share)
    : m_display(display), m_screen(screen), m_width(width), m_height(height) {
    if (width <= 0 || height <= 0) return;
    if (!share || !this->share())
        m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS) m_surface.reset();
}

BackBuffer::~BackBuffer() {
    m_surface.reset(); // before the memory it draws into
    m_segment.reset();
}

bool BackBuffer::share() {
    auto segment = std::make_unique<Segment>(m_display);
    segment->image =
        XShmCreateImage(m_display, DefaultVisual(m_display, m_screen), 24, ZPixmap, nullptr, &segment->info,
                        static_cast<unsigned>(m_width), static_cast<unsigned>(m_height));
    if (!segment->image) return false;
    const int stride = segment->image->bytes_per_line;
    // Both sides must agree on the row length. For 100 pixels cairo wants 400 bytes; a server that
    // packs pixels into three bytes has about 300, and the plain surface is used instead.
    if (stride != cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, m_width)) return false;
    segment->info.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(stride) * static_cast<size_t>(m_height), IPC_CREAT | 0600);
    if (segment->info.shmid < 0) return false;
    void* memory = shmat(segment->info.shmid, nullptr, 0);
    // shmat reports failure as -1; shmaddr then stays null, which the attach below and the
    // destructor test for.
    if (memory != reinterpret_cast<void*>(-1)) segment->info.shmaddr = static_cast<char*>(memory);
    segment->image->data = segment->info.shmaddr;
    segment->info.readOnly = False;
    segment->attached = segment->info.shmaddr && attachTrapped(m_display, segment->info);
    // Gone once both sides have let go of it, even if this process ends abruptly.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (!segment->attached) return false;
    m_surface.reset(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(segment->info.shmaddr),
                                            CAIRO_FORMAT_RGB24, m_width, m_height, stride));
    if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS) {
        m_surface.reset();
        return false;
    }
    m_segment = std::move(segment);
    return true;
}

// With lastPut at 120 and request 118 the last known as processed, a round trip is made; at 120
// none is needed.
void BackBuffer::waitForServer() {
    if (m_segment && LastKnownRequestProcessed(m_display) < m_segment->lastPut) XSync(m_display, False);
}

void BackBuffer::show(Window window, GC gc, const PixelRect& rect) {
    if (!m_surface || rect.empty()) return;
    cairo_surface_flush(m_surface.get());
    if (!m_segment) {
        copyBufferToWindow(m_display, m_screen, window, gc, m_surface.get(), rect);
        return;
    }
    XShmPutImage(m_display, window, gc, m_segment->image, rect.x, rect.y, rect.x, rect.y,
                 static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), False);
    // No completion event is requested, so the serial of the request just issued, one below the
    // next, is kept for waitForServer.
    m_segment->lastPut = NextRequest(m_display) - 1;
}

} // namespace platform
