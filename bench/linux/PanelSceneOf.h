#pragma once
// The panel scene of a loaded form, at the scale it is drawn with.

#include "PanelScene.h"

#include "platform/toolkit/FormGeometry.h"

namespace linuxbench {

PanelScene panelSceneOf(platform::Form& form, platform::PixelScale scale);

} // namespace linuxbench
