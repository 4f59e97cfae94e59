// The Linux event loop sleeps until something happens: an X event, a timer's deadline or a host's
// wake(). Skipped without DISPLAY.

#include "backends/x11/LinuxBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace linuxtest {
namespace {

TEST(EventLoopTest, AHostWakesTheLoopFromAnotherThreadWhenNothingIsDue) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs this on a private X server";
    platform::LinuxBackend backend;
    std::atomic<bool> stop{false};
    int asked = 0;
    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
        backend.wake();
    });
    // No timer and no window: the loop sleeps until the wake-up, and only then asks again.
    backend.run([&] {
        ++asked;
        return !stop;
    });
    host.join();
    EXPECT_LE(asked, 2) << "the loop woke without cause";
}

} // namespace
} // namespace linuxtest
