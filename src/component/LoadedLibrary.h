#pragma once
// Everything the component keeps while the library is loaded: the module state (scale state,
// service references, report counter) and the one window object that every CCheck shares.

#include "display/MGlobal.h"
#include "platform/services/Host.h"
#include "window/CheckForm.h"

#include <memory>

namespace ostrel {

class LoadedLibrary {
  public:
    explicit LoadedLibrary(platform::Host& host) : m_global(host) {}
    ~LoadedLibrary();

    MGlobal& global() { return m_global; }
    // The window object, created (and initialized) on first use.
    CheckForm& window();
    // Null until a call created it.
    CheckForm* existingWindow() { return m_window.get(); }

    // True while no object of the component is alive.
    bool canUnload() const { return m_liveObjects == 0; }
    void objectCreated() { ++m_liveObjects; }
    void objectReleased() { --m_liveObjects; }

  private:
    MGlobal m_global;
    std::unique_ptr<CheckForm> m_window;
    long m_liveObjects{0};
};

} // namespace ostrel
