// A host's own loop runs the X11 backend through its LoopSource: it sleeps until the backend's
// deadline, hears when ShowMe and CloseMe change it, and a message box waits in the host's nested
// loop, so the host's clock goes on. Skipped without DISPLAY.

#include "PanelHost.h"
#include "PollingHostLoop.h"
#include "X11Session.h"

#include "backends/x11/LinuxBackend.h"
#include "backends/x11/LinuxWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace linuxtest {
namespace {

using namespace std::chrono_literals;

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

struct X11Screen {
    platform::Backend& heldBackend() { return x11; }
    platform::LinuxBackend x11;
};

TEST(HostLoopTest, AHostsPollRunsAStopAndSleepsUntilTheDeadlineTheListenerTold) {
    if (!haveDisplay()) GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs this on a private X server";
    PanelHost<X11Screen> host;
    platform::LoopSource& source = host.x11.loopSource();
    int told = 0;
    source.setDeadlineListener([&] { ++told; });
    EXPECT_FALSE(source.nextDeadline()) << "nothing runs before the first stop";
    PollingHostLoop loop(source);

    host.setWords(0b101, 0b100);
    host.call("ShowMe", 900, 700);
    host.call("Werte", 900, 700);
    EXPECT_GE(told, 1) << "ShowMe started the window's timer without a word to the host";
    ASSERT_TRUE(source.nextDeadline());
    EXPECT_LE(*source.nextDeadline() - std::chrono::steady_clock::now(), 500ms);
    auto& peer = dynamic_cast<platform::LinuxWindow&>(*host.window().peer());
    ASSERT_TRUE(loop.runUntil([&] { return peer.exposed(); })) << "the window never showed";
    loop.runFor(300);

    // Shown, with words that do not change: the loop wakes for the window's ticks only.
    loop.wakeUps = loop.readableWakeUps = loop.earlyWakeUps = 0;
    long painted = peer.paintedPixels();
    loop.runFor(1100);
    EXPECT_EQ(loop.readableWakeUps, 0);
    EXPECT_EQ(loop.earlyWakeUps, 0);
    EXPECT_LE(loop.wakeUps, 4) << "two or three ticks and the end of the run";
    EXPECT_EQ(peer.paintedPixels(), painted);

    // A word changes: the next tick, dispatched by the host's loop, paints the lamp.
    host.setWords(0b111, 0b100);
    loop.runFor(600);
    EXPECT_GT(peer.paintedPixels(), painted);

    told = 0;
    host.closeMe();
    EXPECT_GE(told, 1) << "CloseMe stopped the timer without a word to the host";
    // Events the close brought in are due at once; no timer is.
    source.dispatch();
    EXPECT_FALSE(source.nextDeadline());
    loop.runFor(200);
    // Closed: nothing wakes the loop but the end of its own run.
    loop.wakeUps = loop.readableWakeUps = loop.earlyWakeUps = 0;
    loop.runFor(400);
    EXPECT_EQ(loop.wakeUps, 1);
    EXPECT_EQ(loop.readableWakeUps, 0);
}

TEST(HostLoopTest, AMessageBoxWaitsInTheHostsLoopAndOneAskedMeanwhileShowsAfterIt) {
    if (!haveDisplay()) GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs this on a private X server";
    platform::LinuxBackend backend;
    X11Session session;
    PollingHostLoop loop(backend.loopSource());
    backend.setNestedLoop(&loop);

    // The host's clock, every 50 ms: it asks for a second box while the first waits, and the
    // operator confirms each box after it has shown for a while.
    std::vector<std::string> seen;
    int clock = 0;
    int shownSince = 0;
    std::string shown;
    loop.setClock(50, [&] {
        ++clock;
        std::optional<platform::LinuxBackend::MessageBoxView> box = backend.openMessageBox();
        std::string prompt = box ? box->prompt : "";
        if (prompt != shown) {
            shown = prompt;
            shownSince = clock;
            if (!prompt.empty()) seen.push_back(prompt + " shown");
        }
        if (clock == 2) {
            seen.push_back("second asked");
            backend.messageBox("second");
            seen.push_back("second returned");
        } else if (!prompt.empty() && clock - shownSince == 6) {
            session.key("Return");
        }
    });
    backend.messageBox("first");
    seen.push_back("first returned");

    EXPECT_EQ(seen, (std::vector<std::string>{"first shown", "second asked", "second shown",
                                              "second returned", "first returned"}));
    EXPECT_GE(clock, 14) << "the host's clock stood still while the boxes waited";
    EXPECT_FALSE(backend.openMessageBox());
    EXPECT_FALSE(backend.modalLoopRunning());
    EXPECT_EQ(loop.depth(), 0);
}

// A host's loop that returns at once (its application quits): the box stays modal in the backend's
// own loop instead of asking that loop again and again.
TEST(HostLoopTest, WhenTheHostsLoopEndsByItselfTheBoxWaitsOnInTheBackendsOwn) {
    if (!haveDisplay()) GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs this on a private X server";
    platform::LinuxBackend backend;
    X11Session session;
    struct EndedLoop : platform::NestedLoop {
        void run() override { ++runs; }
        void quit() override {}
        int runs{0};
    } ended;
    backend.setNestedLoop(&ended);
    int ticks = 0;
    backend.setHostTimer(50, [&] {
        if (backend.openMessageBox() && ++ticks == 4) session.key("Return");
    });
    backend.messageBox("Picture 'x.gif' can not be loaded !");
    backend.setHostTimer(0, {});
    EXPECT_EQ(ended.runs, 1);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(backend.openMessageBox());
}

} // namespace
} // namespace linuxtest
