// The component's window against the same popup written with GTK 3, GTK 4 and Qt 6 Widgets, each a
// whole process on the same X server: time to the first frame, CPU and wake-ups per idle minute,
// and resident memory, each as the median of ratios component / peer taken within a round, with
// their spread. The peers run in rotated order, so that none always starts on what another left
// behind. Run under scripts/with-x11.sh (scripts/bench.sh does).

#include "FigureTable.h"
#include "PeerProcess.h"
#include "PopupLayout.h"
#include "Reported.h"
#include "WindowPixels.h"
#include "WindowWait.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchpeer::PeerProcess;

constexpr int kStartRounds = 11;
constexpr int kIdleRounds = 5;
constexpr int kIdleSeconds = 10;
constexpr int kSettleMs = 1000;

struct Peer {
    std::string name;
    std::vector<std::string> command; // empty: not built, and its figures not measured
};

// The component first. A peer this build could not make stays in the table, not measured.
std::vector<Peer> peers() {
    std::vector<Peer> all{{"component", {OSTREL_POPUP_COMPONENT}},
                          {"GTK 3", {OSTREL_POPUP_GTK, OSTREL_ASSETS_DIR}}};
#ifdef OSTREL_POPUP_GTK4
    all.push_back({"GTK 4", {OSTREL_POPUP_GTK4, OSTREL_ASSETS_DIR}});
    all.push_back({"GTK 4 (cairo renderer)", {OSTREL_POPUP_GTK4, OSTREL_ASSETS_DIR, "--cairo"}});
#else
    all.push_back({"GTK 4", {}});
#endif
#ifdef OSTREL_POPUP_QT
    all.push_back({"Qt 6", {OSTREL_POPUP_QT, OSTREL_ASSETS_DIR}});
#else
    all.push_back({"Qt 6", {}});
#endif
    return all;
}

// The peers a round runs, in the round's order.
std::vector<size_t> built(const std::vector<Peer>& all, std::vector<size_t> order) {
    std::erase_if(order, [&all](size_t peer) { return all[peer].command.empty(); });
    return order;
}

std::vector<std::string> staying(std::vector<std::string> command) {
    command.emplace_back("--stay");
    return command;
}

// Round `round`'s order: the peers rotated by the round.
std::vector<size_t> rotated(size_t count, int round) {
    std::vector<size_t> order;
    for (size_t i = 0; i < count; ++i)
        order.push_back((i + static_cast<size_t>(round)) % count);
    return order;
}

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Per peer (by index), one value a round.
using Samples = std::vector<std::vector<double>>;

struct Results {
    size_t peerCount{0};
    std::vector<std::string> names;
    Samples firstFrameMs, firstStartMs, cpuMsPerMinute, wakeUpsPerSecond, residentMb, peakMb;
    std::vector<long> unlikePixels;
    bool measured{false};
};

Results g_results;

void shownAtSize(const benchpeer::WindowPixels& pixels) {
    if (pixels.width != popuplayout::kWidth || pixels.height != popuplayout::kHeight)
        throw std::runtime_error("a window is " + std::to_string(pixels.width) + " by " +
                                 std::to_string(pixels.height) + " pixels, not 567 by 359");
}

// Each peer started and timed to its first frame on the screen, then ended; the first round also
// warms the file and font caches (and GTK's choice of visuals on this server) and is kept apart.
void firstFrames(const std::vector<Peer>& all, Results& results) {
    for (int round = 0; round <= kStartRounds; ++round) {
        for (size_t peer : built(all, rotated(all.size(), round))) {
            double wallMs = 0;
            {
                PeerProcess child(all[peer].command);
                wallMs = child.waitReady().wallSeconds * 1000;
                child.waitForExit();
            }
            (round == 0 ? results.firstStartMs : results.firstFrameMs)[peer].push_back(wallMs);
            // The window manager lets go of the last window before the next one comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

struct Usage {
    double cpuSeconds;
    long wakeUps;
};

// Each window read back alone on the screen as it first shows. A window that another covers reads
// back as whatever the server likes (black on Xvfb), and a window manager may well put a new window
// that takes no focus under the one before it.
void pixelChecks(const std::vector<Peer>& all, Results& results, Display* display) {
    std::vector<benchpeer::WindowPixels> shown(all.size());
    for (size_t peer : built(all, rotated(all.size(), 0))) {
        {
            PeerProcess child(staying(all[peer].command));
            shown[peer] = benchpeer::pixelsOf(display, child.waitReady().window);
        }
        shownAtSize(shown[peer]);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A window read back from under another is one colour: no picture to compare.
    std::vector<uint32_t> colours = shown[0].rgb;
    std::sort(colours.begin(), colours.end());
    if (std::unique(colours.begin(), colours.end()) - colours.begin() < 8)
        throw std::runtime_error("the component's window read back nearly blank");
    results.unlikePixels.assign(all.size(), 0);
    for (size_t peer : built(all, rotated(all.size(), 0)))
        results.unlikePixels[peer] = benchpeer::unlikePixels(shown[0], shown[peer]);
}

// All shown at once and measured over the same seconds, so that whatever else the machine does
// falls on all alike; each round starts them anew in its own order. They stand over one another,
// where none is exposed again.
void idleRounds(const std::vector<Peer>& all, Results& results) {
    for (int round = 0; round < kIdleRounds; ++round) {
        std::vector<std::unique_ptr<PeerProcess>> children(all.size());
        const std::vector<size_t> order = built(all, rotated(all.size(), round));
        for (size_t peer : order) {
            children[peer] = std::make_unique<PeerProcess>(staying(all[peer].command));
            children[peer]->waitReady();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        std::vector<Usage> before(all.size());
        for (size_t peer : order)
            before[peer] = {children[peer]->cpuSeconds(), children[peer]->voluntarySwitches()};
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        for (size_t peer : order) {
            const PeerProcess& child = *children[peer];
            results.cpuMsPerMinute[peer].push_back((child.cpuSeconds() - before[peer].cpuSeconds) * 1000 *
                                                   60 / kIdleSeconds);
            results.wakeUpsPerSecond[peer].push_back(
                static_cast<double>(child.voluntarySwitches() - before[peer].wakeUps) / kIdleSeconds);
            const benchpeer::Memory memory = child.memory();
            results.residentMb[peer].push_back(static_cast<double>(memory.residentKilobytes) / 1024);
            results.peakMb[peer].push_back(static_cast<double>(memory.peakKilobytes) / 1024);
        }
    }
}

void PeersInRotation(benchmark::State& state) {
    linuxbench::reported(state, "PeersInRotation", [&] {
        const std::vector<Peer> all = peers();
        Results results;
        results.peerCount = all.size();
        for (const Peer& peer : all)
            results.names.push_back(peer.name);
        for (Samples* samples : {&results.firstFrameMs, &results.firstStartMs, &results.cpuMsPerMinute,
                                 &results.wakeUpsPerSecond, &results.residentMb, &results.peakMb})
            samples->assign(all.size(), {});
        std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
        if (!display) throw std::runtime_error("cannot open DISPLAY");
        for (auto _ : state) {
            firstFrames(all, results);
            pixelChecks(all, results, display.get());
            idleRounds(all, results);
        }
        results.measured = true;
        g_results = std::move(results);
    });
}

// The component's samples over the peer's, round by round.
bench::Paired againstPeer(const Samples& samples, size_t peer) {
    if (peers().at(peer).command.empty())
        throw std::runtime_error(peers().at(peer).name + " peer not built: scripts/install-deps.sh bench");
    if (!g_results.measured)
        throw std::runtime_error("the peers were not measured (see PeersInRotation above)");
    return bench::pairedOf(samples.at(0), samples.at(peer));
}

bench::FigureRule peerRule(const std::string& what, Samples Results::*samples, size_t peer,
                           const std::string& unit, double bound) {
    bench::FigureRule rule = bench::pairedRule(
        "peers: " + what + ", component / " + peers().at(peer).name,
        [samples, peer] { return againstPeer(g_results.*samples, peer); }, bound);
    rule.unit = unit;
    return rule;
}

// Without a display the wait says so and names scripts/with-x11.sh.
bool windowsShow(const char* program) {
    try {
        linuxbench::waitForWindowManager();
        return true;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", program, failure.what());
        return false;
    }
}

} // namespace

BENCHMARK(PeersInRotation)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    if (!windowsShow(argv[0])) return 2;
    // Every peer gets the same private runtime folder where the session has none (Qt asks for one).
    std::string runtime = "/tmp/ostrel-peers.XXXXXX";
    const bool ownRuntime = !std::getenv("XDG_RUNTIME_DIR") && mkdtemp(runtime.data());
    if (ownRuntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Ahead or level: the component's side may not exceed the peer's in most rounds. Idle CPU
    // and wake-ups come from the same two wake-ups a second on both sides; two runs of one loop
    // differ by some 5 %, so level there means within a tenth.
    std::vector<bench::FigureRule> rules;
    const size_t count = peers().size();
    for (size_t peer = 1; peer < count; ++peer) {
        rules.push_back(
            peerRule("time to the first frame, whole process", &Results::firstFrameMs, peer, "ms", 1.0));
        rules.push_back(
            peerRule("CPU per idle minute, all shown at once", &Results::cpuMsPerMinute, peer, "ms", 1.1));
        rules.push_back(peerRule("wake-ups a second, idle, every thread", &Results::wakeUpsPerSecond, peer,
                                 "a second", 1.1));
        rules.push_back(peerRule("resident memory, idle (VmRSS)", &Results::residentMb, peer, "MB", 1.0));
        rules.push_back(peerRule("peak resident memory (VmHWM)", &Results::peakMb, peer, "MB", 1.0));
        rules.push_back(peerRule("first start on this server, time to the first frame (one sample)",
                                 &Results::firstStartMs, peer, "ms", std::nan("")));
        const std::string name = peers().at(peer).name;
        rules.push_back({"peers: pixels unlike the component's window (each alone), of 567 x 359, " + name,
                         std::nan(""), [peer](const bench::Fastest&) {
                             if (peers().at(peer).command.empty() || !g_results.measured)
                                 throw std::runtime_error("the peer was not measured");
                             return static_cast<double>(g_results.unlikePixels.at(peer));
                         }});
    }
    const int status = bench::runFigures(argc, argv, rules);
    if (ownRuntime) std::filesystem::remove_all(runtime);
    return status;
}
