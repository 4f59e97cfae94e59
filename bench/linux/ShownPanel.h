#pragma once
// The panel as the component shows it, taken once from its window: the scene the bare window
// draws and the pixels it must match.

#include "PanelScene.h"

#include <cstdint>
#include <vector>

namespace linuxbench {

struct Panel {
    PanelScene scene;
    std::vector<uint32_t> windowPixels;
};

// With both status words at 0; its texts are drawn once on the way, so that the fonts are warm
// for the component and the floor alike.
const Panel& panel();

} // namespace linuxbench
