// The Wayland backend in a host's own loop, on the host's connection: the backend dispatches only
// its own queue, so the host's listeners never run inside a component call and its connection
// outlives the backend (also where the window was a layer surface); a poll over the backend's
// descriptors sleeps until the deadline the listener told; a message box waits in the host's loop.

#include "PanelHost.h"
#include "PollingHostLoop.h"
#include "WaylandSession.h"

#include "backends/wayland/WaylandBackend.h"
#include "backends/wayland/WaylandWindow.h"
#include "ostrel-check/WaylandPanelSurface.h"
#include "platform/picture/CachedPictureLoader.h"

#include <gtest/gtest.h>
#include <wayland-client.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace waylandtest {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// The host's connection and full-screen surface, made before the component's screen that borrows
// them and gone after it.
player::WaylandPanelSurface* hostPanel = nullptr;
bool hostGivesItsSurface = true;

struct BorrowedScreen {
    platform::Backend& heldBackend() { return wayland; }
    platform::PictureSource& heldPictures() { return pictureFiles; }
    platform::WaylandBackend wayland{hostPanel->display(),
                                     hostGivesItsSurface ? hostPanel->surface() : nullptr};
    platform::CachedPictureLoader pictureFiles;
};

struct HostPanel {
    explicit HostPanel(bool givesSurface) {
        hostPanel = &panel;
        hostGivesItsSurface = givesSurface;
        panel.paint([](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_paint(cr);
        });
    }
    ~HostPanel() { hostPanel = nullptr; }
    player::WaylandPanelSurface panel{kScreenWidth, kScreenHeight, "host loop test"};
};

// The host reads its own queue (the display's default one) around the loop's sleep, as a toolkit does.
void readHostQueue(PollingHostLoop& loop, wl_display* display) {
    loop.prepareRead = [display] {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
    };
    loop.finishRead = [display](bool readable) {
        if (readable)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        wl_display_dispatch_pending(display);
    };
}

void hostsConnectionOutlivesTheBackend(bool givesSurface) {
    SCOPED_TRACE(givesSurface ? "a subsurface of the host's" : "a layer surface");
    HostPanel host(givesSurface);
    wl_display* display = host.panel.display();
    // A listener on the host's queue, whose event comes while the component runs.
    struct Heard {
        bool insideComponent{false};
        int ran{0};
        int ranInside{0};
    } heard;
    static const wl_callback_listener kListener = {
        .done =
            [](void* data, wl_callback* callback, uint32_t) {
                auto* told = static_cast<Heard*>(data);
                ++told->ran;
                if (told->insideComponent) ++told->ranInside;
                wl_callback_destroy(callback);
            },
    };
    {
        PanelHost<BorrowedScreen> panel;
        wl_callback_add_listener(wl_display_sync(display), &kListener, &heard);
        wl_display_flush(display);
        heard.insideComponent = true;
        panel.setWords(0b101, 0b100);
        panel.call("ShowMe", 900, 700);
        panel.call("Werte", 900, 700);
        panel.wayland.runFor(300);
        panel.wayland.processPending();
        panel.wayland.loopSource().dispatch();
        panel.closeMe();
        panel.wayland.runFor(100);
        heard.insideComponent = false;
        EXPECT_TRUE(panel.wayland.connected());
        // As a toolkit does all along: its queue holds the enter of its surface that names the
        // backend's output, which libwayland would keep for ever once that output is released.
        wl_display_dispatch_pending(display);
    }
    EXPECT_GE(wl_display_roundtrip(display), 0) << "the host's connection did not outlive the backend";
    EXPECT_EQ(wl_display_get_error(display), 0);
    EXPECT_EQ(heard.ran, 1);
    EXPECT_EQ(heard.ranInside, 0) << "the host's listener ran inside the component's calls";
    // The host goes on drawing on its connection.
    host.panel.paint([](cairo_t* cr) { cairo_paint(cr); });
    EXPECT_GE(wl_display_roundtrip(display), 0);
}

TEST(WaylandHostLoopTest, OnWeston_TheHostsConnectionOutlivesTheBackendAndOnlyItsLoopRunsItsListeners) {
    hostsConnectionOutlivesTheBackend(true);
}

TEST(WaylandHostLoopTest, OnSway_TheHostsConnectionOutlivesTheBackendAndOnlyItsLoopRunsItsListeners) {
    for (bool givesSurface : {true, false})
        hostsConnectionOutlivesTheBackend(givesSurface);
}

TEST(WaylandHostLoopTest, OnWeston_AHostsPollRunsAStopAndSleepsUntilTheDeadlineTheListenerTold) {
    HostPanel host(true);
    PanelHost<BorrowedScreen> panel;
    platform::LoopSource& source = panel.wayland.loopSource();
    int told = 0;
    source.setDeadlineListener([&] { ++told; });
    PollingHostLoop loop(source);
    readHostQueue(loop, host.panel.display());
    panel.wayland.setNestedLoop(&loop);

    panel.setWords(0b101, 0b100);
    panel.call("ShowMe", 900, 700);
    panel.call("Werte", 900, 700);
    EXPECT_GE(told, 1);
    ASSERT_TRUE(source.nextDeadline());
    EXPECT_LE(*source.nextDeadline() - std::chrono::steady_clock::now(), 500ms);
    auto& peer = dynamic_cast<platform::WaylandWindow&>(*panel.window().peer());
    ASSERT_TRUE(loop.runUntil([&] { return peer.presented(); }));
    loop.runFor(300);

    loop.wakeUps = loop.readableWakeUps = loop.earlyWakeUps = 0;
    long painted = peer.paintedPixels();
    loop.runFor(1100);
    EXPECT_EQ(loop.readableWakeUps, 0);
    EXPECT_EQ(loop.earlyWakeUps, 0);
    EXPECT_LE(loop.wakeUps, 4) << "two or three ticks and the end of the run";
    EXPECT_EQ(peer.paintedPixels(), painted);

    panel.setWords(0b111, 0b100);
    loop.runFor(600);
    EXPECT_GT(peer.paintedPixels(), painted);

    told = 0;
    panel.closeMe();
    EXPECT_GE(told, 1);
    // Events the close brought in are due at once; no timer is.
    source.dispatch();
    EXPECT_FALSE(source.nextDeadline());
    loop.runFor(200);
    loop.wakeUps = loop.readableWakeUps = 0;
    loop.runFor(400);
    EXPECT_EQ(loop.wakeUps, 1);
    EXPECT_EQ(loop.readableWakeUps, 0);
}

TEST(WaylandHostLoopTest, OnSway_AMessageBoxWaitsInTheHostsLoopAndOneAskedMeanwhileShowsAfterIt) {
    HostPanel host(true);
    platform::WaylandBackend backend(host.panel.display(), host.panel.surface());
    PollingHostLoop loop(backend.loopSource());
    readHostQueue(loop, host.panel.display());
    backend.setNestedLoop(&loop);
    VirtualPointer pointer(kScreenWidth, kScreenHeight);

    // The host's clock, every 50 ms; the operator presses OK once a box has shown for a while.
    std::vector<std::string> seen;
    int clock = 0;
    int shownSince = 0;
    bool shown = false;
    int boxes = 0;
    loop.setClock(50, [&] {
        ++clock;
        std::optional<platform::PixelRect> button = backend.openMessageBoxButton();
        if (!button) {
            shown = false;
        } else if (!shown) {
            shown = true;
            shownSince = clock;
            seen.push_back("box " + std::to_string(++boxes) + " shown");
        }
        if (clock == 2) {
            seen.push_back("second asked");
            backend.messageBox("second");
            seen.push_back("second returned");
        } else if (button && clock - shownSince == 6) {
            // From off the box, so that the compositor sends the pointer in anew.
            pointer.moveTo(0, 0);
            pointer.moveTo(button->x + button->width / 2, button->y + button->height / 2);
            pointer.press(true);
            pointer.press(false);
            // The next box, shown in its place, counts from the next tick on.
            shown = false;
        }
    });
    backend.messageBox("first");
    seen.push_back("first returned");

    EXPECT_EQ(seen, (std::vector<std::string>{"box 1 shown", "second asked", "box 2 shown", "second returned",
                                              "first returned"}));
    EXPECT_GE(clock, 14) << "the host's clock stood still while the boxes waited";
    EXPECT_FALSE(backend.openMessageBoxButton());
    EXPECT_EQ(loop.depth(), 0);
}

} // namespace
} // namespace waylandtest
