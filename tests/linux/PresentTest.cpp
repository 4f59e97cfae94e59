// The back buffer reaches the screen alike through MIT-SHM and through a plain XPutImage: a whole
// window at start-up and one lamp's rectangle after a change. Skipped without DISPLAY.

#include "ShowOnScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace linuxtest {
namespace {

// Plays one scene twice, first with OSTREL_X11_NO_SHM set and then without it, and compares the
// pixels read back from the server. Each run fills a Shown with the whole window at start-up, the
// window after one lamp changed colour, and the way the window's peer says it presented. The plain
// run is checked against known colours, the shared run only against the plain one.
struct Shown {
    bool shared{false};
    std::vector<uint32_t> atStartUp;
    std::vector<uint32_t> afterALampChange;
};

Shown showAndChangeALamp(bool sharedMemory) {
    OnScreen shown;
    shown.backend.sharedMemoryImages = sharedMemory;
    shown.reopen(); // a window made from now on
    EXPECT_TRUE(shown.show()) << "the window did not appear";
    shown.session.sync();
    Shown seen;
    seen.atStartUp = shown.session.pixels(shown.window(), 300, 200);
    shown.form().lamp(1).setPicture(solidPicture(0xFF00A0E0));
    shown.backend.processPending();
    shown.session.sync();
    seen.afterALampChange = shown.session.pixels(shown.window(), 300, 200);
    seen.shared = shown.peer().presentedThroughSharedMemory();
    return seen;
}

TEST(PresentTest, SharedMemoryAndPlainImagesShowTheSamePixels) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs this on a private X server";

    const Shown plain = showAndChangeALamp(false);
    const Shown shared = showAndChangeALamp(true);

    EXPECT_FALSE(plain.shared) << "without shared memory the window must keep to XPutImage";
    EXPECT_TRUE(shared.shared) << "Xvfb offers MIT-SHM to a local client";
    ASSERT_EQ(plain.atStartUp.size(), 300u * 200u);
    EXPECT_EQ(plain.atStartUp[100 * 300 + 100], 0xE00000u) << "the lamp's start-up colour is not shown";
    EXPECT_EQ(plain.afterALampChange[100 * 300 + 100], 0x00A0E0u) << "the changed lamp is not shown";
    EXPECT_TRUE(shared.atStartUp == plain.atStartUp) << "start-up pixels differ with MIT-SHM";
    EXPECT_TRUE(shared.afterALampChange == plain.afterALampChange)
        << "pixels after a change differ with MIT-SHM";
}

} // namespace
} // namespace linuxtest
