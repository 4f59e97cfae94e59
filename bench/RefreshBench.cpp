// The lamp refresh against its floors. Steady state: a refresh in which no bit changed costs the two
// reads of the variable service and nothing more, and allocates nothing. First refresh: sixteen
// lamps due cost about what decoding the two distinct lamp pictures once and checking sixteen file
// identities costs.

#include "AllocationCounter.h"
#include "BenchHost.h"
#include "FigureTable.h"

#include "platform/picture/GifLoader.h"
#include "platform/picture/PictureFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Words that need both lamp pictures: the current-state lamps lit, the trigger lamps dark.
constexpr int kAktuell = 0xFF;
constexpr int kAusloeser = 0x00;

std::string lampFile(bool lit) {
    return std::string(OSTREL_ASSETS_DIR) + "/Standard/OstrelHeader/OstrelHeader_Check_" +
           (lit ? "1_" : "0_") + "1280.gif";
}

// One shown window per kind of store, shared by the refresh and its floor so that both read the
// very same store.
bench::BenchHost& shownPanel(bool panelStore) {
    static auto make = [](bool filled) {
        auto host = std::make_unique<bench::BenchHost>();
        if (filled) host->fillPanelStore();
        host->setWords(kAktuell, kAusloeser);
        host->showMe();
        return host;
    };
    static std::unique_ptr<bench::BenchHost> bare = make(false);
    static std::unique_ptr<bench::BenchHost> panel = make(true);
    return panelStore ? *panel : *bare;
}

void SteadyRefresh(benchmark::State& state, bool panelStore) {
    bench::BenchHost& host = shownPanel(panelStore);
    ostrel::CheckForm& window = host.window();
    window.Timer_Timer(); // buffers reach their size once

    constexpr int kCounted = 1000;
    const int64_t before = bench::allocationsSoFar();
    for (int i = 0; i < kCounted; ++i)
        window.Timer_Timer();
    const int64_t allocations = bench::allocationsSoFar() - before;

    const long loadsBefore = host.headless.pictureLoads();
    for (auto _ : state)
        window.Timer_Timer();
    state.counters["allocations"] = static_cast<double>(allocations) / kCounted;
    if (host.headless.pictureLoads() != loadsBefore) state.SkipWithError("a steady refresh loaded a picture");
}

void TwoReads(benchmark::State& state, bool panelStore) {
    platform::VariableService& variables = *shownPanel(panelStore).variableService();
    const std::string aktuell = bench::BenchHost::word("aktuell");
    const std::string ausloeser = bench::BenchHost::word("ausloeser");
    for (auto _ : state) {
        benchmark::DoNotOptimize(variables.read(aktuell));
        benchmark::DoNotOptimize(variables.read(ausloeser));
    }
}

// The first refresh of the library's first window: the picture cache is empty.
void FirstRefresh(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<bench::BenchHost>();
        host->setWords(kAktuell, kAusloeser);
        ostrel::CheckForm& window = host->window(); // created and loaded, not yet refreshed
        state.ResumeTiming();
        window.Timer_Timer();
        state.PauseTiming();
        if (host->headless.pictureLoads() != 16)
            state.SkipWithError("the first refresh did not load sixteen lamps");
        host.reset();
        state.ResumeTiming();
    }
}

// The first refresh of a window shown again after CloseMe: the pictures are in the cache.
void FirstRefreshShownAgain(benchmark::State& state) {
    bench::BenchHost host;
    host.setWords(kAktuell, kAusloeser);
    host.showMe();
    ostrel::CheckForm& window = host.window();
    for (auto _ : state) {
        state.PauseTiming();
        window.unload();
        window.load(); // as ShowMe loads it: every lamp is due again
        const long loadsBefore = host.headless.pictureLoads();
        state.ResumeTiming();
        window.Timer_Timer();
        state.PauseTiming();
        if (host.headless.pictureLoads() - loadsBefore != 16)
            state.SkipWithError("the first refresh did not load sixteen lamps");
        state.ResumeTiming();
    }
}

void TwoDecodesAndSixteenIdentities(benchmark::State& state) {
    const std::string lit = lampFile(true);
    const std::string dark = lampFile(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::loadGifPicture(lit));
        benchmark::DoNotOptimize(platform::loadGifPicture(dark));
        for (int lamp = 0; lamp < 16; ++lamp)
            benchmark::DoNotOptimize(platform::identityOf(lamp < 8 ? lit : dark));
    }
}

} // namespace

BENCHMARK_CAPTURE(SteadyRefresh, panel, true)->Apply(bench::repeated);
BENCHMARK_CAPTURE(TwoReads, panel, true)->Apply(bench::repeated);
BENCHMARK_CAPTURE(SteadyRefresh, bare, false)->Apply(bench::repeated);
BENCHMARK_CAPTURE(TwoReads, bare, false)->Apply(bench::repeated);
BENCHMARK(FirstRefresh)->Apply(bench::repeated);
BENCHMARK(FirstRefreshShownAgain)->Apply(bench::repeated);
BENCHMARK(TwoDecodesAndSixteenIdentities)->Apply(bench::repeated);

int main(int argc, char** argv) {
    const std::string floorOfFirst = "TwoDecodesAndSixteenIdentities";
    return bench::runFigures(
        argc, argv,
        {
            bench::ratioRule("steady refresh / its two reads, panel store of 1004 variables",
                             "SteadyRefresh/panel", "TwoReads/panel", 1.5),
            bench::comparisonRule("steady refresh / its two reads, store of only its 4 variables",
                                  "SteadyRefresh/bare", "TwoReads/bare"),
            bench::counterRule("heap allocations per steady refresh", "SteadyRefresh/panel", "allocations",
                               0),
            bench::ratioRule("first refresh, empty picture cache / 2 decodes + 16 stat()", "FirstRefresh",
                             floorOfFirst, 1.5),
            bench::ratioRule("first refresh after CloseMe / 2 decodes + 16 stat()", "FirstRefreshShownAgain",
                             floorOfFirst, 1.5),
        });
}
