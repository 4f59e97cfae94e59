/*
 * Makes an image in shared memory that cairo draws and the compositor reads without a copy. The
 * constructor maps an anonymous file and wraps the same bytes as a wl_buffer and a cairo surface.
 * Handing the buffer out marks it busy until the compositor's release event clears the mark.
 */
#include "backends/wayland/ShmBuffer.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// The data pointer is the address of m_busy, so the object must not move while its buffer exists.
const wl_buffer_listener kBufferListener = {
    .release =
        [](void* data, wl_buffer* buffer) {
            (void)buffer;
            *static_cast<bool*>(data) = false;
        },
};

} // namespace

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height)
    : m_width(width), m_height(height), m_stride(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)) {
    // cairo gives a stride of -1 for a width it cannot handle.
    if (width <= 0 || height <= 0 || m_stride <= 0)
        throw std::invalid_argument("a window buffer needs a positive size, not " + std::to_string(width) +
                                    " x " + std::to_string(height));
    m_size = static_cast<unsigned long>(m_stride) * static_cast<unsigned long>(height);
    int fd = memfd_create("ostrel-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(m_size)) != 0) {
        // Read before close(), which may change errno.
        std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot make the window's shared-memory buffer: " + reason);
    }
    m_memory = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m_memory == MAP_FAILED) {
        std::string reason = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error("cannot map the window's shared-memory buffer: " + reason);
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(m_size));
    // Little-endian XRGB8888 has the byte order of cairo's RGB24.
    m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, m_stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory in use, and the mapping outlives the descriptor.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_buffer_add_listener(m_buffer, &kBufferListener, &m_busy);
    m_surface.reset(cairo_image_surface_create_for_data(static_cast<unsigned char*>(m_memory),
                                                        CAIRO_FORMAT_RGB24, width, height, m_stride));
}

ShmBuffer::~ShmBuffer() {
    // The surface goes first because it points into the mapping.
    m_surface.reset();
    wl_buffer_destroy(m_buffer);
    munmap(m_memory, m_size);
}

wl_buffer* ShmBuffer::attachable() {
    // Completes pending cairo drawing before the compositor reads the bytes.
    cairo_surface_flush(m_surface.get());
    m_busy = true;
    return m_buffer;
}

} // namespace platform
