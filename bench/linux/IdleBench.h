#pragma once
// The shown window's CPU per idle minute against a bare window's, both shown at once (IdleBench.cpp).

#include "PairedRatio.h"

namespace linuxbench {

bench::Paired idleCpuSideBySide();

} // namespace linuxbench
