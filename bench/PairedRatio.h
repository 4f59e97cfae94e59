#pragma once
// A ratio of two sides measured in turns, A B A B ..., so that whatever else the machine does falls
// on both alike: each pair gives one ratio, and the figure is the median of the pairs' ratios with
// their 10th and 90th percentiles as its spread.

#include <functional>
#include <vector>

namespace bench {

// One side: runs its work `times` times and gives the seconds it counts for them (its own clock:
// wall time of the timed part, or CPU time).
using Side = std::function<double(int times)>;

struct Paired {
    double median{0};
    double low{0};  // the pairs' 10th percentile
    double high{0}; // and their 90th
    // Each side's median seconds for one run of its work.
    double measuredSeconds{0};
    double floorSeconds{0};
    int pairs{0};
};

constexpr int kPairs = 21;

// Both sides run once first (caches, first touches), then each pair runs both sides `times` times,
// `times` chosen so that the floor's turn takes at least `turnSeconds`. The order inside a pair
// alternates, so that neither side always follows the other.
Paired pairedRatio(const Side& measured, const Side& floor, int pairs = kPairs, double turnSeconds = 0.005);

// The pairs already measured: measured[i] against floor[i]; the sides' medians as they are given.
Paired pairedOf(const std::vector<double>& measured, const std::vector<double>& floor);

// The wall time of `times` runs of `work` in one stretch.
Side wallTimed(std::function<void()> work);

// The median, 10th and 90th percentile of the values (sorted in place).
struct Quantiles {
    double median{0};
    double low{0};
    double high{0};
};
Quantiles quantilesOf(std::vector<double>& values);

} // namespace bench
