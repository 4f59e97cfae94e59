#include "component/LoadedLibrary.h"

namespace ostrel {

LoadedLibrary::~LoadedLibrary() = default;

CheckForm& LoadedLibrary::window() {
    if (!m_window) {
        // Initialization runs at creation, before the creating call stores anything.
        auto Fenster = std::make_unique<CheckForm>(m_global);
        Fenster->initialize();
        m_window = std::move(Fenster);
    }
    return *m_window;
}

} // namespace ostrel
