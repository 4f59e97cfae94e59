// A window's start-up draws it once: the back buffer is drawn while the window manager maps the
// window, and the exposure that follows only shows it. Skipped without DISPLAY.

#include "TestForm.h"
#include "X11Session.h"

#include "platform/backends/linux/LinuxBackend.h"
#include "platform/backends/linux/LinuxWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace linuxtest {
namespace {

namespace placement = platform::placement;

TEST(StartupPaintTest, AWindowShownDrawsOnceAndItsPixelsReachTheScreen) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs this on a private X server";
    platform::LinuxBackend backend;
    X11Session session;
    platform::LanguageDatabase language;
    TestForm form(backend, language);
    form.load();
    form.lamp(1).setPicture(solidPicture(0xFFE00000));
    auto& peer = dynamic_cast<platform::LinuxWindow&>(*form.peer());
    auto window = static_cast<XWindow>(form.hWnd());

    form.setWindowPos(form.hWnd(), placement::kTopmost, 100, 100, 0, 0,
                      placement::kShowWindow | placement::kNoActivate);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!session.isViewable(window) && std::chrono::steady_clock::now() < until)
        backend.runFor(10);
    ASSERT_TRUE(session.isViewable(window)) << "the window did not appear";
    session.sync();
    backend.runFor(200);
    backend.processPending();

    EXPECT_EQ(peer.paintedPixels(), 300 * 200) << "the whole window is drawn exactly once";
    EXPECT_EQ(session.pixels(window, 300, 200)[100 * 300 + 100], 0xE00000u) << "what was drawn is not shown";
}

} // namespace
} // namespace linuxtest
