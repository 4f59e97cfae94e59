/*
 * Turns benchmark results into a table of figures, each checked against its bound. The rule makers
 * only pack names and a bound into a FigureRule whose function looks the numbers up later.
 * runFigures first runs the registered benchmarks, during which FastestReporter fills a Fastest,
 * then evaluates the rules in order; paired rules do their measuring at that point. A lookup that
 * finds nothing throws, and runFigures turns that into a NOT MEASURED line, so one missing result
 * does not stop the others.
 */
#include "FigureTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace bench {

namespace {

// Serves both as the statistic's name in repeated() and as the aggregate the reporter picks out;
// the two must agree or no repeated benchmark would be recorded.
constexpr const char* kFastest = "min";
constexpr int kRepetitions = 9;

// Keeps the fastest repetition of every benchmark while the console shows the runs as usual.
class FastestReporter : public benchmark::ConsoleReporter {
  public:
    // Keeps a reference to `fastest`, which must outlive the reporter.
    FastestReporter(Fastest& fastest, OutputOptions options) : ConsoleReporter(options), m_fastest(fastest) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            // A repeated benchmark arrives as aggregates, of which the "min" one counts. One run
            // without repetitions has no aggregates, so its iteration run is taken itself.
            bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastest;
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!fastest && !single) continue;
            // The key is function name plus arguments, such as "name/8", without the suffixes the
            // console adds for repetitions. Rules must name benchmarks in this form.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            // The adjusted time is per iteration in the run's own unit, and the multiplier is that
            // unit's count per second: 250 ns / 1e9 gives 2.5e-7 s. Real time, CPU time and
            // counters are each minimised on their own, so they may stem from different
            // repetitions.
            m_fastest.seconds[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_fastest.cpuSeconds[name] =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [counter, value] : run.counters)
                m_fastest.counters[name][counter] = value.value;
        }
        ConsoleReporter::ReportRuns(reports);
    }

  private:
    Fastest& m_fastest;
};

double lookUp(const std::map<std::string, double>& values, const std::string& name) {
    auto found = values.find(name);
    if (found == values.end())
        throw std::runtime_error("no result for " + name + " (did it fail, or was it filtered out?)");
    return found->second;
}

// Two steps, so that a benchmark without counters and a counter missing from a known benchmark
// both throw, and neither reads as 0.
double counterOf(const Fastest& fastest, const std::string& measured, const std::string& counter) {
    auto found = fastest.counters.find(measured);
    if (found == fastest.counters.end()) throw std::runtime_error("no result for " + measured);
    return lookUp(found->second, counter);
}

} // namespace

void repeated(benchmark::internal::Benchmark* benchmark) {
    benchmark->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics(kFastest, [](const std::vector<double>& values) {
            return *std::min_element(values.begin(), values.end());
        });
}

// The names are captured by value because the function runs long after this call. A floor time of
// 0 gives infinity or NaN, which runFigures reports as not measured.
FigureRule ratioRule(std::string figure, std::string measured, std::string floor, double bound) {
    return {std::move(figure), bound, [measured, floor](const Fastest& fastest) {
                return lookUp(fastest.seconds, measured) / lookUp(fastest.seconds, floor);
            }};
}

FigureRule cpuRatioRule(std::string figure, std::string measured, std::string floor, double bound) {
    return {std::move(figure), bound, [measured, floor](const Fastest& fastest) {
                return lookUp(fastest.cpuSeconds, measured) / lookUp(fastest.cpuSeconds, floor);
            }};
}

FigureRule millisecondsRule(std::string figure, std::string measured, bool cpu) {
    // The NaN bound marks the figure as comparison only, yet a missing result still makes the
    // whole run fail.
    return {std::move(figure), std::numeric_limits<double>::quiet_NaN(),
            [measured, cpu](const Fastest& fastest) {
                return 1000 * lookUp(cpu ? fastest.cpuSeconds : fastest.seconds, measured);
            }};
}

FigureRule comparisonRule(std::string figure, std::string measured, std::string floor) {
    return ratioRule(std::move(figure), std::move(measured), std::move(floor),
                     std::numeric_limits<double>::quiet_NaN());
}

FigureRule counterRule(std::string figure, std::string measured, std::string counter, double bound) {
    return {std::move(figure), bound,
            [measured, counter](const Fastest& fastest) { return counterOf(fastest, measured, counter); }};
}

FigureRule counterRatioRule(std::string figure, std::string measured, std::string floor, std::string counter,
                            double bound) {
    return {std::move(figure), bound, [measured, floor, counter](const Fastest& fastest) {
                return counterOf(fastest, measured, counter) / counterOf(fastest, floor, counter);
            }};
}

FigureRule pairedRule(std::string figure, std::function<Paired()> measure, double bound, bool milliseconds,
                      HeldAt heldAt) {
    // `value` stays empty here; runFigures tests `paired` first and so never calls it.
    FigureRule rule{std::move(figure), bound, {}};
    rule.paired = std::move(measure);
    rule.milliseconds = milliseconds;
    rule.heldAt = heldAt;
    return rule;
}

int runFigures(int argc, char** argv, const std::vector<FigureRule>& rules) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv; whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fastest fastest;
    // Colours only on a terminal, so that a log or a pipe gets plain text.
    FastestReporter reporter(fastest, isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                             : benchmark::ConsoleReporter::OO_Tabular);
    // A program whose figures are measured on their own registers no benchmark to run.
    if (std::any_of(rules.begin(), rules.end(),
                    [](const FigureRule& rule) { return !rule.paired && rule.fromBenchmarks; }))
        benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool allHold = true;
    std::vector<std::string> lines;
    for (const FigureRule& rule : rules) {
        double value = std::numeric_limits<double>::quiet_NaN();
        double held = value; // what the bound is held against
        std::string figure = rule.figure;
        std::string failure;
        char spread[64] = "-";
        // One try per rule: a throw from a lookup or a paired measurement marks this figure and
        // the loop goes on.
        try {
            if (rule.paired) {
                const Paired paired = rule.paired();
                value = paired.median;
                held = rule.heldAt == HeldAt::p90 ? paired.high : paired.median;
                // A rule's own unit leaves the numbers unscaled; otherwise 0.002 s is shown as 2
                // ms or 2000 us.
                const double scale = !rule.unit.empty() ? 1 : rule.milliseconds ? 1e3 : 1e6;
                const std::string unit = !rule.unit.empty() ? rule.unit : rule.milliseconds ? "ms" : "us";
                char sides[128];
                std::snprintf(sides, sizeof sides, " (%.3g against %.3g %s, %d pairs)",
                              paired.measuredSeconds * scale, paired.floorSeconds * scale, unit.c_str(),
                              paired.pairs);
                figure += sides;
                std::snprintf(spread, sizeof spread, "%.3g-%.3g", paired.low, paired.high);
            } else {
                value = rule.value(fastest);
                held = value;
            }
            // Checked before the bound, because NaN and infinity would otherwise pass for a
            // measured result.
            if (!std::isfinite(value)) failure = "no finite value";
        } catch (const std::exception& missing) {
            failure = missing.what();
        }
        // snprintf cuts a longer line to fit, so a long figure name or message cannot overrun the
        // buffer.
        char line[1024];
        if (!failure.empty()) {
            allHold = false;
            std::fprintf(stderr, "NOT MEASURED: %s: %s\n", rule.figure.c_str(), failure.c_str());
            std::snprintf(line, sizeof line, "%-64s | %10s | %13s | %8.3g | NOT MEASURED: %s", figure.c_str(),
                          "-", "-", rule.bound, failure.c_str());
        } else if (std::isnan(rule.bound)) {
            std::snprintf(line, sizeof line, "%-64s | %10.3g | %13s | %8s | %s", figure.c_str(), value,
                          spread, "-", "(for comparison)");
        } else {
            // A value equal to the bound holds. The table shows the median even when the 90th
            // percentile is judged: with median 1.1, p90 1.3 and bound 1.2, HeldAt::p90 prints 1.1
            // and NO, while HeldAt::median prints yes.
            const bool holds = held <= rule.bound;
            allHold = allHold && holds;
            const char* at = rule.paired ? (rule.heldAt == HeldAt::p90 ? " (p90)" : " (median)") : "";
            std::snprintf(line, sizeof line, "%-64s | %10.3g | %13s | %8.3g | %s%s", figure.c_str(), value,
                          spread, rule.bound, holds ? "yes" : "NO", at);
        }
        lines.emplace_back(line);
    }
    // After every paired measurement, so that the table stands together at the end.
    std::printf("\n%-64s | %10s | %13s | %8s | %s\n", "figure", "value", "p10-p90", "bound", "holds");
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return allHold ? 0 : 1;
}

} // namespace bench
