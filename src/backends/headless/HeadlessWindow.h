#pragma once
// A window of the headless backend: the toolkit's model plus the two things a screen would add,
// whether the window stands in the topmost band and whether it took the focus.

#include "platform/toolkit/Backend.h"

namespace platform {

class HeadlessBackend;

class HeadlessWindow : public WindowPeer {
  public:
    HeadlessWindow(HeadlessBackend& backend, Form& form, intptr_t handle);
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    intptr_t handle() const override { return m_handle; }
    void geometryChanged() override {}
    void visibilityChanged() override;
    void controlChanged(Control&) override {}
    void timerChanged(Timer& timer) override;
    void setWindowPos(intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      uint32_t flags) override;

    bool isTopmost() const override { return m_topmost; }
    bool isActivated() const override { return m_activated; }

  private:
    void shown(bool visible, bool activate);

    HeadlessBackend& m_backend;
    Form& m_form;
    intptr_t m_handle{0};
    bool m_onScreen{false};
    bool m_topmost{false};
    bool m_activated{false};
};

} // namespace platform
