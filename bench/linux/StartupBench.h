#pragma once
// The client CPU of a warm start-up against the bare window's, in turns (StartupBench.cpp).

#include "PairedRatio.h"

namespace linuxbench {

bench::Paired startupCpuAgainstBareWindow();

} // namespace linuxbench
