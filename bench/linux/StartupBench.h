#pragma once
// A warm start-up against the bare window's, in turns (StartupBench.cpp): client CPU, and wall
// time to the window shown and painted. And the whole process's client CPU against the bare
// window program's, from the pairs of ProcessStartUp (ProcessStartupBench.cpp; after it ran).

#include "PairedRatio.h"

namespace linuxbench {

bench::Paired startupCpuAgainstBareWindow();
bench::Paired startupWallAgainstBareWindow();
bench::Paired processStartupCpuAgainstBareProgram();

} // namespace linuxbench
