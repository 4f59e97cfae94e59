// The lamp refresh against its floors. Steady state: a refresh in which no bit changed costs about
// two lookups in a hash table of the store's size and allocates nothing. First refresh: sixteen
// lamps due cost about what decoding the two distinct lamp pictures once and looking at each of the
// two files once costs; shown again after CloseMe, with nothing to decode, about the two looks.

#include "AllocationCounter.h"
#include "BenchHost.h"
#include "FigureTable.h"

#include "platform/kit/KitFileNames.h"
#include "platform/kit/KitVariables.h"
#include "platform/picture/GifLoader.h"
#include "platform/picture/PictureFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Words that need both lamp pictures: the current-state lamps lit, the trigger lamps dark.
constexpr int kAktuell = 0xFF;
constexpr int kAusloeser = 0x00;
// The two status words, the resolution and the script switch.
constexpr int kComponentVariables = 4;

std::string lampName(bool lit) {
    return std::string("Standard\\OstrelHeader\\OstrelHeader_Check_") + (lit ? "1_" : "0_") + "1280.gif";
}

std::string lampFile(bool lit) {
    return std::string(OSTREL_ASSETS_DIR) + "/Standard/OstrelHeader/OstrelHeader_Check_" +
           (lit ? "1_" : "0_") + "1280.gif";
}

// One shown window per size of store, shared by the refresh and its floor so that both read the
// very same names.
bench::BenchHost& shownPanel(int variables) {
    static std::map<int, std::unique_ptr<bench::BenchHost>> hosts;
    std::unique_ptr<bench::BenchHost>& host = hosts[variables];
    if (!host) {
        host = std::make_unique<bench::BenchHost>();
        host->fillPanelStore(variables - kComponentVariables);
        host->setWords(kAktuell, kAusloeser);
        host->showMe();
    }
    return *host;
}

void SteadyRefresh(benchmark::State& state) {
    bench::BenchHost& host = shownPanel(static_cast<int>(state.range(0)));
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

// The floor: the two status words looked up in a plain hash table of as many variables, by views
// of their names.
void TwoHashedLookups(benchmark::State& state) {
    const auto variables = static_cast<int>(state.range(0));
    const std::string aktuell = bench::BenchHost::word("aktuell");
    const std::string ausloeser = bench::BenchHost::word("ausloeser");
    // Filled in the store's order: the component's variables first, then the process values.
    std::unordered_map<std::string, platform::Variant, platform::NameHash, std::equal_to<>> table;
    for (const std::string& name : {std::string("parameter<.aufloesung>"),
                                    std::string("Ch-1.param_client<.arabisch>"), aktuell, ausloeser})
        table.emplace(name, platform::Variant(int32_t(1)));
    for (int value = 0; value < variables - kComponentVariables; ++value)
        table.emplace(bench::BenchHost::processValue(value), platform::Variant(int32_t(value)));
    const std::string_view first = aktuell;
    const std::string_view second = ausloeser;
    for (auto _ : state) {
        platform::Variant aktuellWort = table.find(first)->second; // a read hands out a copy
        platform::Variant ausloeserWort = table.find(second)->second;
        benchmark::DoNotOptimize(aktuellWort);
        benchmark::DoNotOptimize(ausloeserWort);
    }
}

// The wall time of one refresh alone. The harness's pause and resume read the thread's CPU clock
// after the wall clock, and where that read is a system call it would fall inside the time taken.
template <class Refresh> void timeRefresh(benchmark::State& state, Refresh&& refresh) {
    const auto start = std::chrono::steady_clock::now();
    refresh();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// The first refresh of the library's first window: the picture cache is empty.
void FirstRefresh(benchmark::State& state) {
    for (auto _ : state) {
        auto host = std::make_unique<bench::BenchHost>();
        host->setWords(kAktuell, kAusloeser);
        ostrel::CheckForm& window = host->window(); // created and loaded, not yet refreshed
        timeRefresh(state, [&] { window.Timer_Timer(); });
        if (host->headless.pictureLoads() != 16)
            state.SkipWithError("the first refresh did not load sixteen lamps");
    }
}

// The first refresh of a window shown again after CloseMe: the pictures are in the cache.
void FirstRefreshShownAgain(benchmark::State& state) {
    bench::BenchHost host;
    host.setWords(kAktuell, kAusloeser);
    host.showMe();
    ostrel::CheckForm& window = host.window();
    for (auto _ : state) {
        window.unload();
        window.load(); // as ShowMe loads it: every lamp is due again
        const long loadsBefore = host.headless.pictureLoads();
        timeRefresh(state, [&] { window.Timer_Timer(); });
        if (host.headless.pictureLoads() - loadsBefore != 16)
            state.SkipWithError("the first refresh did not load sixteen lamps");
    }
}

void TwoDecodesAndTwoIdentities(benchmark::State& state) {
    const std::string lit = lampFile(true);
    const std::string dark = lampFile(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::loadGifPicture(lit));
        benchmark::DoNotOptimize(platform::loadGifPicture(dark));
        benchmark::DoNotOptimize(platform::identityOf(lit));
        benchmark::DoNotOptimize(platform::identityOf(dark));
    }
}

void TwoIdentities(benchmark::State& state) {
    const std::string lit = lampFile(true);
    const std::string dark = lampFile(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::identityOf(lit));
        benchmark::DoNotOptimize(platform::identityOf(dark));
    }
}

// What a re-show can not do without: each distinct name walked link by link beneath the folder, as
// the file-name service does once per round, and each file looked at once.
void TwoResolutionsAndTwoIdentities(benchmark::State& state) {
    const std::string folder = OSTREL_ASSETS_DIR;
    const std::string lit = lampFile(true);
    const std::string dark = lampFile(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::resolveInFolder(folder, lampName(true)));
        benchmark::DoNotOptimize(platform::resolveInFolder(folder, lampName(false)));
        benchmark::DoNotOptimize(platform::identityOf(lit));
        benchmark::DoNotOptimize(platform::identityOf(dark));
    }
}

// Stores of the component's own four variables, of a panel's thousand and of a large plant's.
void storeSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(kComponentVariables)->Arg(1000)->Arg(100'000)->Apply(bench::repeated);
}

} // namespace

BENCHMARK(SteadyRefresh)->Apply(storeSizes);
BENCHMARK(TwoHashedLookups)->Apply(storeSizes);
BENCHMARK(FirstRefresh)->UseManualTime()->Apply(bench::repeated);
BENCHMARK(FirstRefreshShownAgain)->UseManualTime()->Apply(bench::repeated);
BENCHMARK(TwoDecodesAndTwoIdentities)->Apply(bench::repeated);
BENCHMARK(TwoIdentities)->Apply(bench::repeated);
BENCHMARK(TwoResolutionsAndTwoIdentities)->Apply(bench::repeated);

int main(int argc, char** argv) {
    std::vector<bench::FigureRule> rules;
    for (const std::string variables : {"4", "1000", "100000"})
        rules.push_back(
            bench::ratioRule("steady refresh / 2 hashed lookups, store of " + variables + " variables",
                             "SteadyRefresh/" + variables, "TwoHashedLookups/" + variables, 1.5));
    rules.push_back(bench::counterRule("heap allocations per steady refresh, store of 100000 variables",
                                       "SteadyRefresh/100000", "allocations", 0));
    rules.push_back(bench::ratioRule("first refresh, empty picture cache / 2 decodes + 2 stat()",
                                     "FirstRefresh", "TwoDecodesAndTwoIdentities", 1.5));
    rules.push_back(bench::ratioRule("first refresh after CloseMe / 2 stat()", "FirstRefreshShownAgain",
                                     "TwoIdentities", 1.5));
    rules.push_back(bench::ratioRule("first refresh after CloseMe / 2 link-free name walks + 2 stat()",
                                     "FirstRefreshShownAgain", "TwoResolutionsAndTwoIdentities", 1.5));
    return bench::runFigures(argc, argv, rules);
}
