// Message boxes in rehearsals without an operator: the backend's messageBoxConfirmsAfter confirms
// them. Skipped without DISPLAY, like the other window tests.

#include "TestForm.h"
#include "X11Session.h"

#include "backends/x11/LinuxBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace linuxtest {
namespace {

class MessageBoxConfirmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs these on a private X server";
        backend = std::make_unique<platform::LinuxBackend>();
        session = std::make_unique<X11Session>();
        form = std::make_unique<TestForm>(*backend, language);
        form->load();
    }

    // Shows a box while the form's 50 ms timer runs; the operator presses Enter at the tick given.
    // Returns the ticks counted while the box was open.
    int boxOpenUntilOperatorAt(int operatorTick) {
        int ticks = 0;
        form->onTick = [&] {
            if (!backend->openMessageBox()) return;
            if (++ticks == operatorTick) session->key("Return");
        };
        form->ticker().setEnabled(true);
        backend->messageBox("Picture 'x.gif' can not be loaded !");
        form->ticker().setEnabled(false);
        return ticks;
    }

    platform::LanguageDatabase language;
    std::unique_ptr<platform::LinuxBackend> backend;
    std::unique_ptr<X11Session> session;
    std::unique_ptr<TestForm> form;
};

TEST_F(MessageBoxConfirmTest, ConfirmsItselfAfterTheSetTimeWithNoTimerRunning) {
    backend->messageBoxConfirmsAfter = std::chrono::milliseconds(300);
    // Nothing else wakes the loop; should the box wait for the operator, one comes after 5 s.
    std::mutex guardMutex;
    std::condition_variable guardWakes;
    bool returned = false;
    bool operatorCame = false;
    std::thread guard([&] {
        std::unique_lock lock(guardMutex);
        if (guardWakes.wait_for(lock, std::chrono::seconds(5), [&] { return returned; })) return;
        operatorCame = true;
        session->key("Return");
    });
    auto opened = std::chrono::steady_clock::now();
    backend->messageBox("Picture 'x.gif' can not be loaded !");
    auto waited = std::chrono::steady_clock::now() - opened;
    {
        std::lock_guard lock(guardMutex);
        returned = true;
    }
    guardWakes.notify_one();
    guard.join();
    EXPECT_FALSE(operatorCame) << "the box waited for the operator";
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_FALSE(backend->openMessageBox());
}

TEST_F(MessageBoxConfirmTest, WithoutATimeSetTheBoxWaitsForTheOperator) {
    EXPECT_EQ(boxOpenUntilOperatorAt(4), 4);
    EXPECT_FALSE(backend->openMessageBox());
}

// The host's own timer runs in the box's loop too: a host screen driven by it goes on while the
// operator reads, and the host may call the component from it.
TEST_F(MessageBoxConfirmTest, TheHostTimerTicksWhileTheBoxWaits) {
    int ticksWhileOpen = 0;
    backend->setHostTimer(50, [&] {
        if (!backend->openMessageBox()) return;
        if (++ticksWhileOpen == 4) session->key("Return");
    });
    backend->messageBox("Picture 'x.gif' can not be loaded !");
    backend->setHostTimer(0, {});
    EXPECT_EQ(ticksWhileOpen, 4);
    EXPECT_FALSE(backend->openMessageBox());
}

} // namespace
} // namespace linuxtest
