#pragma once
// The lamp change against a bare client's copy of the same pixels, in turns (RepaintBench.cpp).

#include "PairedRatio.h"

namespace linuxbench {

bench::Paired lampChangeAgainstBareCopy();

} // namespace linuxbench
