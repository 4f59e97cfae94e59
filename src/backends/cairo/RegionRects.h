#pragma once
// Between cairo regions and the toolkit's pixel rectangles.

#include "backends/cairo/CairoHandles.h"
#include "platform/toolkit/FormGeometry.h"

#include <vector>

namespace platform {

std::vector<PixelRect> rectsOf(const RegionHandle& region);
void addRect(RegionHandle& region, const PixelRect& rect);

} // namespace platform
