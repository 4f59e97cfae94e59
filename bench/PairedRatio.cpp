/*
 * Compares two pieces of work by the ratio of their times, pair by pair, and sums up the ratios as
 * a median with a 10th to 90th percentile spread. pairedRatio calibrates and measures the pairs
 * itself; pairedOf takes times gathered elsewhere. Both end in quantilesOf, which throws when
 * there are no pairs.
 */
#include "PairedRatio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace bench {

namespace {

// The value at fraction `at` of the sorted values, between neighbours where it falls between them.
double quantile(const std::vector<double>& sorted, double at) {
    // Needs at least one value, as size() - 1 would wrap; quantilesOf checks that. With 21 values,
    // 0.1 lands on index 2; with 4 it lands at 0.3, giving 0.7 of the first plus 0.3 of the
    // second.
    const double position = at * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double weight = position - static_cast<double>(below);
    return sorted[below] * (1 - weight) + sorted[above] * weight;
}

} // namespace

Quantiles quantilesOf(std::vector<double>& values) {
    if (values.empty()) throw std::runtime_error("no values to take quantiles of");
    std::sort(values.begin(), values.end());
    return {quantile(values, 0.5), quantile(values, 0.1), quantile(values, 0.9)};
}

Paired pairedRatio(const Side& measured, const Side& floor, int pairs, double turnSeconds) {
    measured(1);
    floor(1);
    // Only the floor is calibrated. If one run takes 1.6 ms against a 5 ms turn, 1.2 * 5 / 1.6 =
    // 3.75 makes the next try 4 runs. The 1e-9 avoids dividing by zero, and the limit ends the
    // search for work too short to time.
    int times = 1;
    while (times < (1 << 24)) {
        const double took = floor(times);
        if (took >= turnSeconds) break;
        // Aim a little past the turn's length, at most ten times as many at once.
        times = static_cast<int>(
            std::min(10.0 * times, std::ceil(1.2 * times * turnSeconds / std::max(took, 1e-9))));
    }
    std::vector<double> ratios;
    std::vector<double> measuredTimes;
    std::vector<double> floorTimes;
    for (int pair = 0; pair < pairs; ++pair) {
        double a = 0;
        double b = 0;
        if (pair % 2 == 0) {
            a = measured(times);
            b = floor(times);
        } else {
            b = floor(times);
            a = measured(times);
        }
        // Both sides ran equally often, so `times` cancels out here.
        ratios.push_back(a / b);
        measuredTimes.push_back(a / times);
        floorTimes.push_back(b / times);
    }
    const Quantiles spread = quantilesOf(ratios);
    Paired result;
    result.median = spread.median;
    result.low = spread.low;
    result.high = spread.high;
    // Medians of each side alone, so their quotient need not equal the median ratio.
    result.measuredSeconds = quantilesOf(measuredTimes).median;
    result.floorSeconds = quantilesOf(floorTimes).median;
    result.pairs = pairs;
    return result;
}

Paired pairedOf(const std::vector<double>& measured, const std::vector<double>& floor) {
    if (measured.size() != floor.size())
        throw std::runtime_error("the sides have different numbers of pairs");
    std::vector<double> ratios;
    for (size_t pair = 0; pair < measured.size(); ++pair)
        ratios.push_back(measured[pair] / floor[pair]);
    const Quantiles spread = quantilesOf(ratios);
    // Copies, because quantilesOf sorts in place and would break the pairing in the caller's data.
    std::vector<double> measuredSorted = measured;
    std::vector<double> floorSorted = floor;
    Paired result;
    result.median = spread.median;
    result.low = spread.low;
    result.high = spread.high;
    result.measuredSeconds = quantilesOf(measuredSorted).median;
    result.floorSeconds = quantilesOf(floorSorted).median;
    result.pairs = static_cast<int>(ratios.size());
    return result;
}

Side wallTimed(std::function<void()> work) {
    return [work = std::move(work)](int times) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < times; ++i)
            work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}

} // namespace bench
