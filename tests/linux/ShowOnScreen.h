#pragma once
// A loaded test form on a real X server with its first lamp lit red, shown at (100, 100) as the
// component shows its window: show() waits until the window manager shows it and lets the
// start-up be drawn and presented, and is false when the window never appeared. reopen() puts a
// new form of the same size in its place on the same backend, as a host that loads the component
// again does.

#include "TestForm.h"
#include "X11Session.h"

#include "backends/x11/LinuxBackend.h"
#include "backends/x11/LinuxWindow.h"

#include <chrono>
#include <optional>

namespace linuxtest {

struct OnScreen {
    OnScreen() { reopen(); }

    void reopen() {
        m_form.reset();
        m_form.emplace(backend, language);
        m_form->load();
        m_form->lamp(1).setPicture(solidPicture(0xFFE00000));
    }

    bool show() {
        namespace placement = platform::placement;
        form().setWindowPos(form().hWnd(), placement::kTopmost, 100, 100, 0, 0,
                            placement::kShowWindow | placement::kNoActivate);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!session.isViewable(window()) && std::chrono::steady_clock::now() < until)
            backend.runFor(10);
        if (!session.isViewable(window())) return false;
        session.sync();
        backend.runFor(200);
        backend.processPending();
        return true;
    }

    TestForm& form() { return *m_form; }
    XWindow window() { return static_cast<XWindow>(form().hWnd()); }
    platform::LinuxWindow& peer() { return dynamic_cast<platform::LinuxWindow&>(*form().peer()); }

    platform::LinuxBackend backend;
    X11Session session;
    platform::LanguageDatabase language;

  private:
    std::optional<TestForm> m_form;
};

} // namespace linuxtest
