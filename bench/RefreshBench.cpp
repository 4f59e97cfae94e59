// The lamp refresh against floors that share no code with it. Steady state: a refresh in which no
// bit changed against two lookups of keys drawn at random in a std::unordered_map of the store's
// size. First refresh: sixteen lamps due against giflib decoding the two lamp files (DGifSlurp, and
// the pixels made 32-bit) after an fstat of each. Shown again after CloseMe, with nothing to decode:
// against the kernel checking the two names beneath the picture folder with links refused
// (openat2), and an fstat of each opened file. Each figure is the median of paired turns.

#include "AllocationCounter.h"
#include "BenchHost.h"
#include "FigureTable.h"
#include "PairedRatio.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <gif_lib.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Words that need both lamp pictures: the current-state lamps lit, the trigger lamps dark.
constexpr int kAktuell = 0xFF;
constexpr int kAusloeser = 0x00;
// The two status words, the resolution and the script switch.
constexpr int kComponentVariables = 4;

const std::string kFolder = OSTREL_ASSETS_DIR;

std::string lampInside(bool lit) {
    return std::string("Standard/OstrelHeader/OstrelHeader_Check_") + (lit ? "1_" : "0_") + "1280.gif";
}

// One shown window per size of store.
bench::BenchHost& shownPanel(int variables) {
    static std::map<int, std::unique_ptr<bench::BenchHost>> hosts;
    std::unique_ptr<bench::BenchHost>& host = hosts[variables];
    if (!host) {
        host = std::make_unique<bench::BenchHost>();
        host->fillPanelStore(variables - kComponentVariables);
        host->setWords(kAktuell, kAusloeser);
        host->showMe();
        host->window().Timer_Timer(); // buffers reach their size once
    }
    return *host;
}

// Only for the allocation count: the times are the paired figures'.
void SteadyRefresh(benchmark::State& state) {
    bench::BenchHost& host = shownPanel(static_cast<int>(state.range(0)));
    ostrel::CheckForm& window = host.window();
    constexpr int kCounted = 1000;
    const int64_t before = bench::allocationsSoFar();
    for (int i = 0; i < kCounted; ++i)
        window.Timer_Timer();
    const int64_t allocations = bench::allocationsSoFar() - before;
    const long loadsBefore = host.pictureFiles.loads();
    for (auto _ : state)
        window.Timer_Timer();
    state.counters["allocations"] = static_cast<double>(allocations) / kCounted;
    if (host.pictureFiles.loads() != loadsBefore) state.SkipWithError("a steady refresh loaded a picture");
}

bench::Paired steadyRefresh(int variables) {
    ostrel::CheckForm& window = shownPanel(variables).window();
    // The floor: a plain std::unordered_map of as many names, each lookup a key drawn at random,
    // so that a large table is read where it is cold.
    std::vector<std::string> names = {"parameter<.aufloesung>", "Ch-1.param_client<.arabisch>",
                                      bench::BenchHost::word("aktuell"), bench::BenchHost::word("ausloeser")};
    for (int value = 0; value < variables - kComponentVariables; ++value)
        names.push_back(bench::BenchHost::processValue(value));
    auto table = std::make_shared<std::unordered_map<std::string, int32_t>>();
    for (const std::string& name : names)
        table->emplace(name, int32_t(1));
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto drawn = [&names, state]() mutable -> const std::string& {
        state ^= state << 13; // xorshift64
        state ^= state >> 7;
        state ^= state << 17;
        return names[state % names.size()];
    };
    return bench::pairedRatio(bench::wallTimed([&window] { window.Timer_Timer(); }),
                              bench::wallTimed([table, drawn]() mutable {
                                  int32_t first = table->find(drawn())->second;
                                  int32_t second = table->find(drawn())->second;
                                  benchmark::DoNotOptimize(first);
                                  benchmark::DoNotOptimize(second);
                              }));
}

// `times` runs of `prepare` (not counted) and `timed` (counted), one after the other.
template <class Prepare, class Timed> double timedParts(int times, Prepare&& prepare, Timed&& timed) {
    double seconds = 0;
    for (int i = 0; i < times; ++i) {
        auto prepared = prepare();
        const auto start = std::chrono::steady_clock::now();
        timed(prepared);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

// giflib's own decode of one file, after an fstat of the open file, and its first frame made into
// 32-bit pixels, as a window needs them.
void decodeWithGiflib(const std::string& fileName, std::vector<uint32_t>& pixels) {
    const int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) throw std::runtime_error("no " + fileName);
    int error = 0;
    GifFileType* gif = DGifOpenFileHandle(descriptor, &error); // closes the descriptor at the end
    if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) throw std::runtime_error("bad " + fileName);
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* colours = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &control);
    const size_t count =
        static_cast<size_t>(frame.ImageDesc.Width) * static_cast<size_t>(frame.ImageDesc.Height);
    pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const int index = frame.RasterBits[i];
        const GifColorType colour = colours->Colors[index % colours->ColorCount];
        pixels[i] = index == control.TransparentColor ? 0
                                                      : 0xFF000000u | uint32_t(colour.Red) << 16 |
                                                            uint32_t(colour.Green) << 8 | colour.Blue;
    }
    DGifCloseFile(gif, &error);
}

bench::Paired firstRefresh() {
    std::vector<uint32_t> lit;
    std::vector<uint32_t> dark;
    return bench::pairedRatio(
        [](int times) {
            return timedParts(
                times,
                [] {
                    auto host = std::make_unique<bench::BenchHost>();
                    host->setWords(kAktuell, kAusloeser);
                    host->window(); // created and loaded, not yet refreshed: the picture cache is empty
                    return host;
                },
                [](std::unique_ptr<bench::BenchHost>& host) {
                    host->window().Timer_Timer();
                    if (host->pictureFiles.loads() != 16)
                        throw std::runtime_error("the first refresh did not load sixteen lamps");
                });
        },
        bench::wallTimed([&] {
            decodeWithGiflib(kFolder + "/" + lampInside(true), lit);
            decodeWithGiflib(kFolder + "/" + lampInside(false), dark);
        }));
}

// The kernel's check of one name beneath the folder with links refused, and the opened file looked at.
void openBeneath(int folder, const std::string& inside) {
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const int descriptor = static_cast<int>(::syscall(SYS_openat2, folder, inside.c_str(), &how, sizeof how));
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) throw std::runtime_error("openat2 of " + inside);
    ::close(descriptor);
}

bench::Paired shownAgain() {
    auto host = std::make_shared<bench::BenchHost>();
    host->setWords(kAktuell, kAusloeser);
    host->showMe();
    const std::string lit = lampInside(true);
    const std::string dark = lampInside(false);
    return bench::pairedRatio(
        [host](int times) {
            ostrel::CheckForm& window = host->window();
            return timedParts(
                times,
                [&] {
                    window.unload();
                    window.load(); // as ShowMe loads it: every lamp is due again
                    return host->pictureFiles.loads();
                },
                [&](long loadsBefore) {
                    window.Timer_Timer();
                    if (host->pictureFiles.loads() - loadsBefore != 16)
                        throw std::runtime_error("the first refresh did not load sixteen lamps");
                });
        },
        bench::wallTimed([lit, dark] {
            // As a refresh does: the folder opened once, each name checked and its file looked at once.
            const int folder = ::open(kFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            openBeneath(folder, lit);
            openBeneath(folder, dark);
            ::close(folder);
        }));
}

} // namespace

BENCHMARK(SteadyRefresh)->Arg(100'000);

int main(int argc, char** argv) {
    std::vector<bench::FigureRule> rules;
    for (const int variables : {4, 1000, 100'000})
        rules.push_back(bench::pairedRule(
            "steady refresh / 2 std::unordered_map lookups of random keys, " + std::to_string(variables) +
                " variables",
            [variables] { return steadyRefresh(variables); }, 1.5));
    rules.push_back(bench::counterRule("heap allocations per steady refresh, store of 100000 variables",
                                       "SteadyRefresh/100000", "allocations", 0));
    rules.push_back(
        bench::pairedRule("first refresh, empty picture cache / giflib: 2 x (open, fstat, DGifSlurp, "
                          "32-bit pixels)",
                          firstRefresh, 1.2));
    rules.push_back(bench::pairedRule("first refresh after CloseMe / 2 x (openat2 beneath, no links; fstat; "
                                      "close) + folder open",
                                      shownAgain, 1.5));
    return bench::runFigures(argc, argv, rules);
}
