#pragma once
// Copies part of a drawn back buffer (a cairo RGB24 image surface) into an X window. Where the
// server offers MIT-SHM and shares memory with this process, the pixels go through a shared image
// and never through the socket; otherwise through XPutImage. Never through a cairo surface on the
// window: cairo's X surfaces keep caches that hold on to the connection beyond its end.
// OSTREL_X11_NO_SHM=1 in the environment keeps to XPutImage.

#include "platform/backends/linux/FormGeometry.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <cstdint>
#include <memory>

namespace platform {

// False when the screen's visual cannot show the buffer's pixels (it is no true-colour visual).
bool canShowBuffers(Display* display, int screen);

void copyBufferToWindow(Display* display, int screen, Window window, GC gc, cairo_surface_t* buffer,
                        const PixelRect& rect);

// One window's copies, with the shared image it keeps while the buffer keeps its size.
class BufferCopy {
  public:
    BufferCopy(Display* display, int screen, Window window, GC gc);
    ~BufferCopy();
    BufferCopy(const BufferCopy&) = delete;
    BufferCopy& operator=(const BufferCopy&) = delete;

    void copy(cairo_surface_t* buffer, const PixelRect& rect);
    // Whether the last copy went through shared memory.
    bool sharedLastTime() const { return m_sharedLastTime; }

  private:
    struct SharedImage;
    bool shareFor(int width, int height);

    Display* m_display;
    int m_screen;
    Window m_window;
    GC m_gc;
    bool m_mayShare{false};
    bool m_sharedLastTime{false};
    std::unique_ptr<SharedImage> m_shared;
};

} // namespace platform
