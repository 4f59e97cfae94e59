#pragma once
// The toolkit's colours on screen: 0x00BBGGRR, or 0x800000nn for system colour nn.

#include <cstdint>

namespace platform {

// The colour as 0xRRGGBB; system colours take the classic desktop scheme.
uint32_t screenColor(uint32_t modelColor);

} // namespace platform
