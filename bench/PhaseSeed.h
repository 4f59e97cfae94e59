#pragma once
// The seed a bench program draws its random phases from: new on every run, so that no run repeats
// another's luck, unless OSTREL_BENCH_SEED gives one. Printed once, so that a run can be repeated.

namespace bench {

unsigned phaseSeed(const char* what);

} // namespace bench
