#pragma once
/// @file
/// `ostrel::LoadedLibrary`: everything the component keeps while the library is loaded.

#include "display/MGlobal.h"
#include "platform/services/Host.h"
#include "window/CheckForm.h"

#include <memory>

namespace ostrel {

/// What the component keeps while the library is loaded: the module state (scale state, service
/// references, report counter) and the one window object that every `CCheck` shares.
///
/// A host makes one, after its `platform::Host` and before any `CCheck`, and destroys it after
/// the last `CCheck` and before the host and its backend. A `CCheck` called after its
/// `LoadedLibrary` is gone throws a `platform::Failure` (91) that says so.
class LoadedLibrary {
  public:
    /// The library of a component loaded into `host`, which must outlive it.
    explicit LoadedLibrary(platform::Host& host) : m_global(host) {}
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    /// The module state: scale, service references, report counter.
    MGlobal& global() { return m_global; }
    /// The window object, created (and initialized) on first use.
    CheckForm& window();
    /// The window object; null until a call created it.
    CheckForm* existingWindow() { return m_window.get(); }

    /// True while no object of the component is alive.
    bool canUnload() const { return m_liveObjects == 0; }
    /// @cond internal
    // For CCheck: it counts itself in and out, and keeps a weak reference to the token, which lives
    // exactly as long as the library, to see whether the library is gone.
    void objectCreated() { ++m_liveObjects; }
    void objectReleased() { --m_liveObjects; }
    struct Token {};
    std::weak_ptr<const Token> aliveToken() const { return m_alive; }
    /// @endcond

  private:
    MGlobal m_global;
    std::unique_ptr<CheckForm> m_window;
    long m_liveObjects{0};
    std::shared_ptr<const Token> m_alive{std::make_shared<const Token>()};
};

} // namespace ostrel
