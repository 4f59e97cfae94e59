/*
 * Settles one seed per process on the first call, then prints and returns that same number for
 * each caller.
 */
#include "PhaseSeed.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace bench {

unsigned phaseSeed(const char* what) {
    static const unsigned seed = [] {
        const char* given = std::getenv("OSTREL_BENCH_SEED");
        // An empty value counts as unset; text that does not start as a number, such as "abc",
        // gives seed 0.
        return given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                               : std::random_device{}();
    }();
    std::printf("%s: phases drawn with seed %u (OSTREL_BENCH_SEED=%u repeats them)\n", what, seed, seed);
    return seed;
}

} // namespace bench
