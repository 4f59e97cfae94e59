#pragma once
// Runs the registered benchmarks and prints each figure (a ratio of two benchmarks' median times,
// or a counter) with its bound and whether it holds: "figure | value | bound | holds".

#include "PairedRatio.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The fastest repetition of each benchmark: real time and the process's CPU time per iteration in
// seconds, and each counter.
struct Fastest {
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpuSeconds;
    std::map<std::string, std::map<std::string, double>> counters;
};

// Which of a paired figure's values the bound is held against: its 90th percentile, so that a
// figure holds only when the noise keeps it under; or its median, where the bound is the design's
// own limit (a period, a count) rather than a goal.
enum class HeldAt { p90, median };

// One line of the table; the value must not exceed the bound. A bound of NaN marks a figure shown
// for comparison only. A figure that cannot be measured does not hold, whatever its bound.
struct FigureRule {
    std::string figure;
    double bound;
    std::function<double(const Fastest&)> value;
    // Instead of `value`: a ratio measured in pairs, shown with its spread and both sides' times.
    std::function<Paired()> paired{};
    // How the sides' times are shown: milliseconds or microseconds.
    bool milliseconds{false};
    HeldAt heldAt{HeldAt::p90};
    // Where set, the sides are shown as they are, in this unit ("MB", "a second").
    std::string unit{};
    // Whether `value` reads the registered benchmarks' results (a program with none runs none).
    bool fromBenchmarks{true};
};

// Registers the repetitions a figure is taken from: the fastest of them counts, since noise from
// the rest of the machine only ever adds time.
void repeated(benchmark::internal::Benchmark* benchmark);

// Time of `measured` divided by that of `floor` (benchmark names as registered).
FigureRule ratioRule(std::string figure, std::string measured, std::string floor, double bound);
// The same ratio of CPU times (this process's; a server's work is not in it).
FigureRule cpuRatioRule(std::string figure, std::string measured, std::string floor, double bound);
// Milliseconds of real or CPU time per iteration, shown for comparison only.
FigureRule millisecondsRule(std::string figure, std::string measured, bool cpu);
// The same ratio, shown for comparison only.
FigureRule comparisonRule(std::string figure, std::string measured, std::string floor);
// A counter that `measured` sets in its state.
FigureRule counterRule(std::string figure, std::string measured, std::string counter, double bound);
// The counter of `measured` divided by the same counter of `floor`.
FigureRule counterRatioRule(std::string figure, std::string measured, std::string floor, std::string counter,
                            double bound);

// The median ratio of `measure`'s pairs, with its spread; measured when the table is printed.
FigureRule pairedRule(std::string figure, std::function<Paired()> measure, double bound,
                      bool milliseconds = false, HeldAt heldAt = HeldAt::p90);

// The benchmark's own command line; runs every benchmark, prints their console report and then the table.
// Returns 0 when every figure holds, 1 when one does not or could not be measured.
int runFigures(int argc, char** argv, const std::vector<FigureRule>& rules);

} // namespace bench
