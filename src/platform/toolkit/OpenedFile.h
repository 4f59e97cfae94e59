#pragma once
// A file that the host's file-name service opened in the same step in which it checked the name,
// handed to the picture loader so that it reads that very file: nothing can be put in the file's
// place between the check and the read. Or the answer "checked: no file there", so that the loader
// does not open the name on its own either.

#include <utility>

namespace platform {

class OpenedFile {
  public:
    // How the descriptor is given back to the system (the toolkit itself calls no system).
    using Closer = void (*)(int descriptor);

    // No file under the name that was checked.
    OpenedFile() = default;
    OpenedFile(int descriptor, Closer closer) : m_descriptor(descriptor), m_closer(closer) {}
    ~OpenedFile() { reset(); }
    OpenedFile(OpenedFile&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1)), m_closer(other.m_closer) {}
    OpenedFile& operator=(OpenedFile&& other) noexcept {
        if (this != &other) {
            reset();
            m_descriptor = std::exchange(other.m_descriptor, -1);
            m_closer = other.m_closer;
        }
        return *this;
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool exists() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }

  private:
    void reset() {
        if (m_descriptor >= 0 && m_closer) m_closer(m_descriptor);
        m_descriptor = -1;
    }

    int m_descriptor{-1};
    Closer m_closer{nullptr};
};

} // namespace platform
