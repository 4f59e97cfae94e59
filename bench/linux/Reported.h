#pragma once
// Runs a benchmark's body; a failure marks the benchmark as failed with its reason, which is
// printed at once as well, since a failed repetition may end the run before the report.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

namespace linuxbench {

template <class Body> void reported(benchmark::State& state, const char* name, Body body) {
    try {
        body();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", name, failure.what());
        state.SkipWithError(failure.what());
    }
}

} // namespace linuxbench
