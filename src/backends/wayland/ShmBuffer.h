#pragma once
// One wl_shm buffer in shared memory (a memfd), with a cairo image surface over the same bytes.
// The compositor reads it after an attach until it releases it; until then it is busy.

#include "backends/cairo/CairoHandles.h"

struct wl_buffer;
struct wl_shm;

namespace platform {

class ShmBuffer {
  public:
    // Fails with a message when the shared memory cannot be made.
    ShmBuffer(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool busy() const { return m_busy; }
    cairo_surface_t* surface() const { return m_surface.get(); }
    // Hands the buffer to the compositor: busy until it says it is done with it.
    wl_buffer* attachable();

  private:
    int m_width{0};
    int m_height{0};
    int m_stride{0};
    void* m_memory{nullptr};
    unsigned long m_size{0};
    wl_buffer* m_buffer{nullptr};
    SurfaceHandle m_surface;
    bool m_busy{false};
};

} // namespace platform
