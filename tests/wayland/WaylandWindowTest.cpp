// The component's window on a real compositor: as a subsurface of the panel's full-screen surface
// (Weston's kiosk shell, sway) and as an overlay layer surface (sway), compared with screenshots
// against the snapshot's pixels; dragged with a pointer that the compositor routes (sway).

#include "PanelHost.h"
#include "WaylandSession.h"

#include "backends/wayland/WaylandBackend.h"
#include "backends/x11/LinuxBackend.h"
#include "ostrel-check/WaylandPanelLoop.h"
#include "ostrel-check/WaylandPanelSurface.h"

#include <gtest/gtest.h>
#include <wayland-client.h>
// After gtest, whose names Xlib's macros (None) would take.
#include <X11/extensions/XTest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace waylandtest {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr uint32_t kHostGrey = 0x808080;

// The panel's screen painted grey, the component's window a subsurface of it.
struct HostedScreen {
    HostedScreen() {
        panel.paint([](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.5019607843, 0.5019607843, 0.5019607843);
            cairo_paint(cr);
        });
        wayland.onFailure = [this](const std::string& what) { failures.push_back(what); };
        wayland.setNestedLoop(&loop);
    }
    platform::Backend& heldBackend() { return wayland; }
    void runFor(int milliseconds) { loop.runFor(milliseconds); }

    player::WaylandPanelSurface panel{kScreenWidth, kScreenHeight, "wayland test"};
    platform::WaylandBackend wayland{panel.display(), panel.surface()};
    // The panel's own queue and the backend's, on one poll.
    player::WaylandPanelLoop loop{panel.display(), wayland.loopSource()};
    std::vector<std::string> failures;
};

// A connection of its own and no surface: the window is an overlay layer surface.
struct Connection {
    Connection() : display(wl_display_connect(nullptr)) {
        if (!display) throw std::runtime_error("no compositor: run under scripts/with-wayland.sh");
    }
    ~Connection() { wl_display_disconnect(display); }
    wl_display* display;
};

struct OverlayScreen {
    platform::Backend& heldBackend() { return wayland; }
    void runFor(int milliseconds) { wayland.runFor(milliseconds); }

    Connection connection;
    platform::WaylandBackend wayland{connection.display, nullptr};
};

// The X11 window on Xwayland (DISPLAY), as a panel of X11 clients under a Wayland compositor has it.
struct XwaylandScreen {
    platform::Backend& heldBackend() { return x11; }
    void runFor(int milliseconds) { x11.runFor(milliseconds); }

    platform::LinuxBackend x11;
};

// Lets the backend run until a screenshot shows the window's snapshot at its place (5 s at most).
template <class Host> bool showsWindow(Host& host) {
    platform::Form& form = host.window();
    platform::FormPixels want = platform::renderFormPixels(form);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        host.runFor(100);
        std::optional<platform::FormPixels> screen = screenshot();
        if (screen && showsAt(*screen, want, form.pixelLeft(), form.pixelTop())) return true;
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

struct Arrow {
    int x;
    int y;
};

TEST(WaylandWindowTest, OnWeston_TheSubsurfaceShowsTheSnapshotsPixelsBesideEachArrow) {
    PanelHost<HostedScreen> host;
    host.setWords(0b101, 0b100);
    host.call("ShowMe", 900, 700);
    // Left edge and top of the band, then right edge and bottom: the window follows each Werte.
    for (Arrow arrow : {Arrow{900, 700}, Arrow{300, 500}}) {
        host.call("Werte", arrow.x, arrow.y);
        EXPECT_TRUE(showsWindow(host)) << "arrow at " << arrow.x << ", " << arrow.y;
    }
    std::optional<platform::FormPixels> screen = screenshot();
    ASSERT_TRUE(screen);
    // Where the window stood first, the host's screen shows again.
    EXPECT_EQ(screen->at(20, 200) & 0xFFFFFF, kHostGrey);
    EXPECT_FALSE(host.window().hWnd() == 0);
    EXPECT_TRUE(host.failures.empty());
}

TEST(WaylandWindowTest, OnWeston_WithoutAHostSurfaceOrALayerShellTheBackendSaysWhatIsMissing) {
    Connection connection;
    try {
        platform::WaylandBackend backend(connection.display, nullptr);
        FAIL() << "Weston offers no layer shell: the backend cannot show a window without a surface";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("zwlr_layer_shell_v1"), std::string::npos)
            << failure.what();
    }
}

TEST(WaylandWindowTest, OnWeston_AHostSurfaceThatGoesIsReportedAndTheWindowGoesOnInTheModel) {
    PanelHost<HostedScreen> host;
    host.setWords(0b1, 0b1);
    host.call("ShowMe", 900, 700);
    host.call("Werte", 900, 700);
    ASSERT_TRUE(showsWindow(host));
    host.wayland.hostSurfaceGone();
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(host.failures[0].find("surface is gone"), std::string::npos) << host.failures[0];
    // The component goes on: the lamps follow the words, a new arrow places the window.
    host.setWords(0b10, 0b10);
    host.call("Werte", 300, 500);
    host.runFor(600);
    EXPECT_EQ(host.window().left(), 10695.0f);
    EXPECT_TRUE(host.wayland.connected());
}

TEST(WaylandWindowTest, OnSway_TheLayerSurfaceShowsTheSnapshotsPixelsBesideEachArrow) {
    PanelHost<OverlayScreen> host;
    host.setWords(0b11, 0b10);
    host.call("ShowMe", 900, 700);
    for (Arrow arrow : {Arrow{900, 700}, Arrow{300, 500}}) {
        host.call("Werte", arrow.x, arrow.y);
        EXPECT_TRUE(showsWindow(host)) << "arrow at " << arrow.x << ", " << arrow.y;
    }
}

TEST(WaylandWindowTest, OnSway_TheSubsurfaceShowsTheSnapshotsPixelsAndFollowsADrag) {
    PanelHost<HostedScreen> host;
    host.setWords(0b101, 0b100);
    host.call("ShowMe", 900, 700);
    host.call("Werte", 900, 700);
    ASSERT_TRUE(showsWindow(host));
    float left = host.window().left();
    float top = host.window().top();
    int startX = host.window().pixelLeft() + 60;
    int startY = host.window().pixelTop() + 60;

    VirtualPointer pointer(kScreenWidth, kScreenHeight);
    pointer.moveTo(startX, startY);
    host.runFor(50);
    pointer.press(true);
    host.runFor(50);
    // In steps, each handled before the next, as a hand moves it.
    for (int step = 1; step <= 4; ++step) {
        pointer.moveTo(startX + 10 * step, startY + 8 * step);
        host.runFor(50);
    }
    pointer.press(false);
    // The compositor draws the pointer into the screenshot: out of the window's way.
    pointer.moveTo(kScreenWidth - 1, kScreenHeight - 1);
    host.runFor(100);

    EXPECT_FLOAT_EQ(host.window().left(), left + 40 * 15.0f);
    EXPECT_FLOAT_EQ(host.window().top(), top + 32 * 15.0f);
    EXPECT_TRUE(showsWindow(host));
    EXPECT_FALSE(host.window().hWnd() == 0);
}

TEST(WaylandWindowTest, OnSway_WhenTheHostSurfaceGoesTheWindowMovesToALayerSurface) {
    PanelHost<HostedScreen> host;
    host.setWords(0b1, 0b1);
    host.call("ShowMe", 900, 700);
    host.call("Werte", 900, 700);
    ASSERT_TRUE(showsWindow(host));
    host.wayland.hostSurfaceGone();
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(host.failures[0].find("overlay layer surface"), std::string::npos) << host.failures[0];
    host.call("Werte", 300, 500);
    EXPECT_TRUE(showsWindow(host));
    // The subsurface is gone: where it stood, the host shows once it paints again (sway 1.7 adds
    // no damage of its own for a subsurface that goes).
    host.panel.paint([](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.5019607843, 0.5019607843, 0.5019607843);
        cairo_paint(cr);
    });
    EXPECT_TRUE(showsWindow(host));
    std::optional<platform::FormPixels> screen = screenshot();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->at(20, 200) & 0xFFFFFF, kHostGrey);
}

TEST(WaylandWindowTest, OnSwayAtScale2_TheWindowLaysOutAtTwiceTheDensityAndShowsTheSnapshotsPixels) {
    PanelHost<OverlayScreen> host;
    EXPECT_FLOAT_EQ(host.wayland.nativeTwipsPerPixelX(), 7.5f);
    host.setWords(0b11, 0b10);
    host.call("ShowMe", 900, 700);
    host.call("Werte", 900, 700);
    // The snapshot at the backend's 7.5 twips per pixel, at its place in the output's 2560 x 2048
    // pixels: twice the size a scale of 1 gives it.
    EXPECT_EQ(platform::renderFormPixels(host.window()).width, 1134);
    EXPECT_TRUE(showsWindow(host));
}

// The X11 window on Xwayland beside each arrow, then dragged with the X server's own pointer
// (XTEST) 40 pixels left and 20 up.
void showsAtEachArrowAndFollowsADrag(const std::vector<Arrow>& arrows) {
    PanelHost<XwaylandScreen> host;
    host.setWords(0b101, 0b100);
    host.call("ShowMe", arrows.front().x, arrows.front().y);
    for (Arrow arrow : arrows) {
        host.call("Werte", arrow.x, arrow.y);
        EXPECT_TRUE(showsWindow(host)) << "arrow at " << arrow.x << ", " << arrow.y;
    }
    Display* display = host.x11.display();
    int left = host.window().pixelLeft();
    int top = host.window().pixelTop();
    XTestFakeMotionEvent(display, -1, left + 60, top + 60, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    host.runFor(50);
    for (int step = 1; step <= 4; ++step) {
        XTestFakeMotionEvent(display, -1, left + 60 - 10 * step, top + 60 - 5 * step, 0);
        host.runFor(50);
    }
    XTestFakeButtonEvent(display, 1, False, 0);
    // The pointer out of the way of the screenshot.
    XTestFakeMotionEvent(display, -1, 0, 0, 0);
    host.runFor(100);
    EXPECT_EQ(host.window().pixelLeft(), left - 40);
    EXPECT_EQ(host.window().pixelTop(), top - 20);
    EXPECT_TRUE(showsWindow(host));
    EXPECT_FALSE(host.x11.openMessageBox());
}

TEST(WaylandWindowTest, OnXwayland_TheX11WindowStandsExactlyBesideEachArrowAndFollowsADrag) {
    // Left edge and top of the band, right edge and bottom.
    showsAtEachArrowAndFollowsADrag({{900, 700}, {300, 500}});
}

// cage 0.1.4 places an override-redirect window where it stands when it is mapped, and follows no
// later move: each stop (ShowMe, Werte, CloseMe) shows the window exactly beside its arrow. Its
// headless output is 1280 x 720: both places at the top of the band.
TEST(WaylandWindowTest, OnCage_EachStopShowsTheX11WindowExactlyBesideItsArrow) {
    PanelHost<XwaylandScreen> host;
    host.setWords(0b101, 0b100);
    for (Arrow arrow : {Arrow{900, 700}, Arrow{300, 700}}) {
        host.call("ShowMe", arrow.x, arrow.y);
        host.call("Werte", arrow.x, arrow.y);
        EXPECT_TRUE(showsWindow(host)) << "arrow at " << arrow.x << ", " << arrow.y;
        host.closeMe();
        host.runFor(100);
    }
}

} // namespace
} // namespace waylandtest
