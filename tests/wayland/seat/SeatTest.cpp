// The Wayland backend on seats of every kind, from a compositor built on wlroots that makes the
// seat's events itself: the first finger drags the window as the pointer does, the touch screen is
// bound again when the seat gets it back, and a message box is confirmed by a touch or by Return,
// Space or Escape, and not waited for on a seat with nothing to confirm it.

#include "SeatCompositor.h"

#include "PanelHost.h"
#include "backends/cairo/MessageBoxLayout.h"
#include "backends/wayland/WaylandBackend.h"
#include "ostrel-check/WaylandPanelSurface.h"
#include "platform/picture/CachedPictureLoader.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace seattest {
namespace {

using namespace std::chrono_literals;

struct SeatScreen {
    SeatScreen() {
        wayland.onFailure = [this](const std::string& what) { failures.push_back(what); };
    }
    platform::Backend& heldBackend() { return wayland; }
    platform::PictureSource& heldPictures() { return pictureFiles; }
    // The seat's devices from now on, bound once the backend heard of them.
    void seatHas(int capabilities) {
        compositor.command("caps " + std::to_string(capabilities));
        wayland.runFor(50);
    }

    SeatCompositor compositor;
    player::WaylandPanelSurface panel{1280, 1024, "seat test"};
    platform::WaylandBackend wayland{panel.display(), panel.surface()};
    platform::CachedPictureLoader pictureFiles;
    std::vector<std::string> failures;
};

// Waits up to 5 s for the compositor to show a surface of that size (any size: 0 x 0).
std::optional<platform::PixelRect> shown(SeatCompositor& compositor, int width = 0, int height = 0) {
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        for (const platform::PixelRect& r : compositor.surfaces())
            if ((!width || r.width == width) && (!height || r.height == height)) return r;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

std::string at(const char* what, int id, int x, int y) {
    return std::string(what) + " " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y);
}

class SeatTest : public ::testing::Test {
  protected:
    // Drags the window with the first finger 40 pixels right and 32 down, in four steps, while a
    // second finger wanders off on it; returns the window's move in twips.
    std::pair<float, float> dragByTouch() {
        platform::Form& w = host.window();
        std::optional<platform::PixelRect> window = windowShown();
        EXPECT_TRUE(window) << "the window never showed";
        if (!window) return {0, 0};
        float left = w.left();
        float top = w.top();
        int x = window->x + 60;
        int y = window->y + 60;
        host.compositor.command(at("down", 0, x, y));
        host.wayland.runFor(30);
        host.compositor.command(at("down", 1, x + 100, y + 100));
        host.wayland.runFor(30);
        for (int step = 1; step <= 4; ++step) {
            host.compositor.command(at("motion", 0, x + 10 * step, y + 8 * step));
            host.wayland.runFor(30);
            host.compositor.command(at("motion", 1, x + 100 - 50 * step, y + 100));
            host.wayland.runFor(30);
        }
        host.compositor.command("up 1");
        host.compositor.command("up 0");
        host.wayland.runFor(30);
        return {w.left() - left, w.top() - top};
    }

    // The window as the compositor shows it, once it does (5 s at most); the backend runs meanwhile.
    std::optional<platform::PixelRect> windowShown() {
        platform::FormGeometry size(host.window(), host.wayland.scale());
        for (int round = 0; round < 250; ++round) {
            host.wayland.runFor(20);
            for (const platform::PixelRect& r : host.compositor.surfaces())
                if (r.width == size.windowWidth() && r.height == size.windowHeight()) return r;
        }
        return std::nullopt;
    }

    PanelHost<SeatScreen> host;
};

TEST_F(SeatTest, TheFirstFingerDragsTheWindowAlsoAfterTheTouchScreenCameBack) {
    host.seatHas(kTouch);
    host.setWords(0b101, 0b100);
    host.call("ShowMe", 900, 700);
    host.call("Werte", 900, 700);
    EXPECT_EQ(dragByTouch(), std::make_pair(40 * 15.0f, 32 * 15.0f));

    host.seatHas(0);
    host.seatHas(kTouch | kKeyboard);
    EXPECT_EQ(dragByTouch(), std::make_pair(40 * 15.0f, 32 * 15.0f));
    EXPECT_TRUE(host.failures.empty());
}

// Opens a message box while the operator, on another thread, waits for it and does what `act`
// says; returns how long the box stayed open. A box that waits on confirms itself after 8 s, so
// the test ends either way.
template <class Act> std::chrono::steady_clock::duration boxOpenWhile(SeatScreen& screen, Act act) {
    screen.wayland.messageBoxConfirmsAfter = std::chrono::milliseconds(8000);
    std::thread operatorHand([&] {
        if (std::optional<platform::PixelRect> box = shown(screen.compositor)) act(*box);
    });
    auto opened = std::chrono::steady_clock::now();
    screen.wayland.messageBox("Picture 'x.gif' can not be loaded !");
    auto open = std::chrono::steady_clock::now() - opened;
    operatorHand.join();
    screen.wayland.messageBoxConfirmsAfter.reset();
    return open;
}

TEST_F(SeatTest, ATouchOnOkConfirmsTheMessageBoxAndATouchBesideItDoesNot) {
    host.seatHas(kTouch);
    auto open = boxOpenWhile(host, [&](platform::PixelRect box) {
        platform::PixelRect ok = platform::MessageBoxLayout::buttonOf(box.width, box.height);
        int x = box.x + ok.x + ok.width / 2;
        int y = box.y + ok.y + ok.height / 2;
        // Beside the button: nothing happens.
        host.compositor.command(at("down", 0, box.x + 5, box.y + 5));
        host.compositor.command("up 0");
        std::this_thread::sleep_for(200ms);
        if (host.compositor.surfaces().empty()) return; // confirmed by a touch beside OK
        host.compositor.command(at("down", 3, x, y));
        host.compositor.command("up 3");
    });
    EXPECT_GT(open, 200ms) << "a touch beside OK confirmed it";
    EXPECT_LT(open, 5s) << "the touch on OK did not confirm it";
    EXPECT_TRUE(host.failures.empty());
}

TEST_F(SeatTest, ReturnSpaceAndEscapeConfirmTheMessageBoxOnASeatWithOnlyAKeyboard) {
    host.seatHas(kKeyboard);
    host.compositor.command("focus");
    for (unsigned key : {KEY_ENTER, KEY_SPACE, KEY_ESC}) {
        auto open = boxOpenWhile(host, [&](platform::PixelRect) {
            host.compositor.command("key " + std::to_string(KEY_A));
            std::this_thread::sleep_for(200ms);
            if (host.compositor.surfaces().empty()) return; // confirmed by another key
            host.compositor.command("key " + std::to_string(key));
        });
        EXPECT_GT(open, 200ms) << "the key A confirmed it";
        EXPECT_LT(open, 5s) << "key " << key << " did not confirm it";
    }
    EXPECT_TRUE(host.failures.empty());
}

TEST_F(SeatTest, ASeatWithNothingToConfirmWithIsNotWaitedOnAndSaysSo) {
    host.seatHas(0);
    auto opened = std::chrono::steady_clock::now();
    host.wayland.messageBox("Picture 'x.gif' can not be loaded !");
    EXPECT_LT(std::chrono::steady_clock::now() - opened, 2s);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(host.failures[0].find("no pointer, touch screen or keyboard"), std::string::npos)
        << host.failures[0];
}

} // namespace
} // namespace seattest
