#pragma once
// The headless backend, recording which controls a form asks its window to show anew: what tells
// a repaint that a change needs from one that nothing asked for.

#include "backends/headless/HeadlessBackend.h"
#include "platform/toolkit/Control.h"

#include <memory>
#include <string>
#include <vector>

class RecordingPeer : public platform::WindowPeer {
  public:
    RecordingPeer(std::unique_ptr<platform::WindowPeer> inner, std::vector<std::string>& shownAnew)
        : m_inner(std::move(inner)), m_shownAnew(shownAnew) {}
    intptr_t handle() const override { return m_inner->handle(); }
    void geometryChanged() override { m_inner->geometryChanged(); }
    void visibilityChanged() override { m_inner->visibilityChanged(); }
    void controlChanged(platform::Control& control) override {
        m_shownAnew.push_back(control.qualifiedName());
        m_inner->controlChanged(control);
    }
    void timerChanged(platform::Timer& timer) override { m_inner->timerChanged(timer); }
    void setWindowPos(intptr_t after, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) override {
        m_inner->setWindowPos(after, x, y, cx, cy, flags);
    }
    bool isTopmost() const override { return m_inner->isTopmost(); }
    bool isActivated() const override { return m_inner->isActivated(); }

  private:
    std::unique_ptr<platform::WindowPeer> m_inner;
    std::vector<std::string>& m_shownAnew;
};

class RecordingBackend : public platform::HeadlessBackend {
  public:
    using HeadlessBackend::HeadlessBackend;
    std::unique_ptr<platform::WindowPeer> createWindow(platform::Form& form) override {
        return std::make_unique<RecordingPeer>(HeadlessBackend::createWindow(form), shownAnew);
    }
    // Qualified control names, in the order the form asked.
    std::vector<std::string> shownAnew;
};
