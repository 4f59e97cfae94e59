#pragma once
// A PNG picture of a form as it would be on screen, drawn without a window system.

#include <string>

namespace platform {
class Form;
}

namespace player {

// BackendUnavailable where this build has no renderer.
void writeSnapshot(platform::Form& form, const std::string& path, float twipsPerPixelX, float twipsPerPixelY);

} // namespace player
