#pragma once
// A window's back buffer: a cairo RGB24 image surface of one size. Where the server offers MIT-SHM
// and shares memory with this process, the surface's memory is a shared segment that the server
// reads from itself, so showing it copies nothing in the client; otherwise it is plain memory that
// goes through XPutImage.

#include "backends/cairo/CairoHandles.h"
#include "platform/toolkit/FormGeometry.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <memory>

namespace platform {

class BackBuffer {
  public:
    // Shared when `share` and the server takes the segment, plain otherwise.
    BackBuffer(Display* display, int screen, int width, int height, bool share);
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Null when no surface of that size could be made.
    cairo_surface_t* surface() const { return m_surface.get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool shared() const { return m_segment != nullptr; }

    // Returns once the server has read what the last show handed it: drawing before then would
    // change pixels on their way to the screen.
    void waitForServer();
    // Shows rect of the buffer at the same place in window. The request may wait in Xlib's buffer:
    // the caller flushes once it has asked for all it shows.
    void show(Window window, GC gc, const PixelRect& rect);

  private:
    struct Segment;
    bool share();

    Display* m_display;
    int m_screen;
    int m_width;
    int m_height;
    std::unique_ptr<Segment> m_segment;
    SurfaceHandle m_surface;
};

} // namespace platform
