// The lamp refresh against floors that share no code with it, each the least work that gives the
// same result. Steady state: a refresh in which no bit changed against two lookups of the two
// status words' names in a std::unordered_map of the store's size. First refresh: sixteen lamps due
// against giflib decoding the two lamp files from memory into 32-bit pixels. Shown again after
// CloseMe, with nothing to decode: against the kernel checking the two names beneath the picture
// folder with links refused (openat2), and an fstat of each opened file. Each figure is the median
// of paired turns; each floor says below why nothing less gives its result.

#include "AllocationCounter.h"
#include "BenchHost.h"
#include "FigureTable.h"
#include "PairedRatio.h"

#include "platform/picture/GifLoader.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <gif_lib.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The names of a store of `variables`: the component's four first, then the process values.
std::vector<std::string> storeNames(int variables) {
    std::vector<std::string> names = {"parameter<.aufloesung>", "Ch-1.param_client<.arabisch>",
                                      bench::BenchHost::word("aktuell"), bench::BenchHost::word("ausloeser")};
    for (int value = 0; value < variables - kComponentVariables; ++value)
        names.push_back(bench::BenchHost::processValue(value));
    return names;
}

// A refresh in which no bit changed learns exactly two things: the two status words. The least
// work that learns them is two lookups of their names, made once, in a plain hash table of the
// store's size; so this floor looks up those two keys, warm as the refresh's are.
bench::Paired steadyRefresh(int variables) {
    ostrel::CheckForm& window = shownPanel(variables).window();
    auto table = std::make_shared<std::unordered_map<std::string, int32_t>>();
    for (const std::string& name : storeNames(variables))
        table->emplace(name, int32_t(1));
    const std::string aktuell = bench::BenchHost::word("aktuell");
    const std::string ausloeser = bench::BenchHost::word("ausloeser");
    return bench::pairedRatio(bench::wallTimed([&window] { window.Timer_Timer(); }),
                              bench::wallTimed([table, aktuell, ausloeser] {
                                  int32_t first = table->find(aktuell)->second;
                                  int32_t second = table->find(ausloeser)->second;
                                  benchmark::DoNotOptimize(first);
                                  benchmark::DoNotOptimize(second);
                              }));
}

// Not a floor, for comparison: keys drawn at random per lookup read a large table where it is
// cold, which a refresh never does; the line shows what a lookup costs when the store is not warm.
bench::Paired steadyRefreshAgainstRandomKeys(int variables) {
    ostrel::CheckForm& window = shownPanel(variables).window();
    auto names = std::make_shared<std::vector<std::string>>(storeNames(variables));
    auto table = std::make_shared<std::unordered_map<std::string, int32_t>>();
    for (const std::string& name : *names)
        table->emplace(name, int32_t(1));
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto drawn = [names, state]() mutable -> const std::string& {
        state ^= state << 13; // xorshift64
        state ^= state >> 7;
        state ^= state << 17;
        return (*names)[state % names->size()];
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

// A file's bytes, read whole after an fstat gave its size.
std::vector<GifByteType> fileBytes(const std::string& fileName) {
    const int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) throw std::runtime_error("no " + fileName);
    std::vector<GifByteType> bytes(static_cast<size_t>(status.st_size));
    const ssize_t got = ::read(descriptor, bytes.data(), bytes.size());
    ::close(descriptor);
    if (got != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("short read of " + fileName);
    return bytes;
}

struct MemoryReader {
    const std::vector<GifByteType>& bytes;
    size_t at{0};
};

int readFromMemory(GifFileType* gif, GifByteType* into, int wanted) {
    auto& reader = *static_cast<MemoryReader*>(gif->UserData);
    const size_t count = std::min(static_cast<size_t>(wanted), reader.bytes.size() - reader.at);
    std::memcpy(into, reader.bytes.data() + reader.at, count);
    reader.at += count;
    return static_cast<int>(count);
}

// The first frame of a GIF as 32-bit pixels, the least a window can be handed. The file is read
// into memory in one call and decoded there a line at a time into the pixels' own row, with one
// 256-entry table lookup a pixel: no copy of the whole frame's indices, no per-pixel bounds
// arithmetic (indices past the palette map to transparent in the table), nothing of later frames.
void decodeWithGiflib(const std::string& fileName, std::vector<uint32_t>& pixels) {
    const std::vector<GifByteType> bytes = fileBytes(fileName);
    MemoryReader reader{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
    if (!gif) throw std::runtime_error("bad " + fileName);
    int transparent = NO_TRANSPARENT_COLOR;
    bool decoded = false;
    std::vector<GifPixelType> row;
    while (!decoded) {
        GifRecordType record{};
        if (DGifGetRecordType(gif, &record) != GIF_OK || record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            while (block && DGifGetExtensionNext(gif, &block) == GIF_OK) {
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) break;
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        std::array<uint32_t, 256> table{};
        for (int index = 0; colours && index < colours->ColorCount; ++index) {
            const GifColorType colour = colours->Colors[index];
            table[static_cast<size_t>(index)] =
                0xFF000000u | uint32_t(colour.Red) << 16 | uint32_t(colour.Green) << 8 | colour.Blue;
        }
        if (transparent >= 0) table[static_cast<size_t>(transparent)] = 0;
        const auto width = static_cast<size_t>(frame.Width);
        pixels.resize(width * static_cast<size_t>(frame.Height));
        row.resize(width);
        // Rows in file order: interlaced files store every eighth row first, and so on.
        const std::array<std::pair<int, int>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
        const std::array<std::pair<int, int>, 1> straight{{{0, 1}}};
        const auto decodeRows = [&](int first, int step) {
            for (int y = first; y < frame.Height; y += step) {
                if (DGifGetLine(gif, row.data(), frame.Width) != GIF_OK)
                    throw std::runtime_error("bad " + fileName);
                uint32_t* out = pixels.data() + static_cast<size_t>(y) * width;
                for (size_t x = 0; x < width; ++x)
                    out[x] = table[row[x]];
            }
        };
        if (frame.Interlace)
            for (const auto& [first, step] : passes)
                decodeRows(first, step);
        else
            for (const auto& [first, step] : straight)
                decodeRows(first, step);
        decoded = true;
    }
    DGifCloseFile(gif, &error);
    if (!decoded) throw std::runtime_error("no frame in " + fileName);
}

bench::Paired firstRefresh() {
    std::vector<uint32_t> lit;
    std::vector<uint32_t> dark;
    // The same result, or the floor is not one: its pixels are the component's loader's.
    for (const bool on : {true, false}) {
        const std::string file = kFolder + "/" + lampInside(on);
        decodeWithGiflib(file, on ? lit : dark);
        if (platform::loadGifPicture(file)->pixels() != (on ? lit : dark))
            throw std::runtime_error("the floor decodes " + lampInside(on) +
                                     " to other pixels than the component");
    }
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

// The kernel's check of one name beneath the folder with links refused, and the opened file looked
// at. Nothing is decoded on a re-show, but each of the two files must still be checked to be the
// one beneath the folder, not a link, and unchanged: one openat2 and one fstat each is the least.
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
    for (const int variables : {4, 1000, 100'000, 1'000'000})
        rules.push_back(bench::pairedRule(
            "steady refresh / 2 std::unordered_map lookups of the same 2 keys, " + std::to_string(variables) +
                " variables",
            [variables] { return steadyRefresh(variables); }, 1.5));
    rules.push_back(bench::pairedRule(
        "steady refresh / 2 lookups of keys drawn at random (cold table), 100000 variables",
        [] { return steadyRefreshAgainstRandomKeys(100'000); }, std::nan("")));
    rules.push_back(bench::counterRule("heap allocations per steady refresh, store of 100000 variables",
                                       "SteadyRefresh/100000", "allocations", 0));
    rules.push_back(bench::pairedRule(
        "first refresh, empty picture cache / giflib from memory: 2 x (open, fstat, read, decode to 32-bit)",
        firstRefresh, 1.2));
    rules.push_back(bench::pairedRule("first refresh after CloseMe / 2 x (openat2 beneath, no links; fstat; "
                                      "close) + folder open",
                                      shownAgain, 1.5));
    return bench::runFigures(argc, argv, rules);
}
