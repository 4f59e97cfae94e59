#pragma once
// Shows one window's back buffer in the window, and keeps the buffer while the window keeps its
// size (BackBuffer: through MIT-SHM where the server shares memory with this process, through
// XPutImage otherwise). Never through a cairo surface on the window: cairo's X surfaces keep
// caches that hold on to the connection beyond its end. A window that goes leaves its buffer in the backend's
// spare slot, for the next window of that size: a new one would cost its memory's first touch again.

#include "backends/x11/BackBuffer.h"
#include "platform/toolkit/FormGeometry.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <memory>

namespace platform {

// False when the screen's visual cannot show the buffer's pixels (it is no true-colour visual).
bool canShowBuffers(Display* display, int screen);

// Copies rect of a drawn cairo RGB24 image surface into the window through XPutImage.
void copyBufferToWindow(Display* display, int screen, Window window, GC gc, cairo_surface_t* buffer,
                        const PixelRect& rect);

class BufferCopy {
  public:
    // mayShare false: plain images even where the server offers shared memory.
    BufferCopy(Display* display, int screen, Window window, GC gc, std::unique_ptr<BackBuffer>& spare,
               bool mayShare);
    ~BufferCopy();
    BufferCopy(const BufferCopy&) = delete;
    BufferCopy& operator=(const BufferCopy&) = delete;

    // The back buffer of that size, ready to be drawn into: the one kept, the spare or a new one.
    // Null when none can be made.
    cairo_surface_t* bufferToDraw(int width, int height);
    // Whether there is a buffer of that size to show.
    bool holds(int width, int height) const;
    void show(const PixelRect& rect);
    // Whether the last show went through shared memory.
    bool sharedLastTime() const { return m_sharedLastTime; }

  private:
    bool fits(const BackBuffer& buffer, int width, int height) const;
    void leaveAsSpare();

    Display* m_display;
    int m_screen;
    Window m_window;
    GC m_gc;
    bool m_mayShare{false};
    bool m_sharedLastTime{false};
    std::unique_ptr<BackBuffer>& m_spare;
    std::unique_ptr<BackBuffer> m_buffer;
};

} // namespace platform
