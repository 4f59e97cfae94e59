#pragma once
// A message box's wait as a nested GMainLoop on the host's context, so that GTK (and every other
// source of that context) keeps running while the operator reads it.
//   platform::GLibNestedLoop nested;   screen.setNestedLoop(&nested);
// Header-only, so that the component's libraries link no GLib.

#include "platform/toolkit/NestedLoop.h"

#include <glib.h>

#include <vector>

namespace platform {

class GLibNestedLoop : public NestedLoop {
  public:
    explicit GLibNestedLoop(GMainContext* context = nullptr) : m_context(context) {}

    void run() override {
        GMainLoop* loop = g_main_loop_new(m_context, FALSE);
        m_running.push_back(loop);
        g_main_loop_run(loop);
        m_running.pop_back();
        g_main_loop_unref(loop);
    }
    void quit() override {
        if (!m_running.empty()) g_main_loop_quit(m_running.back());
    }

  private:
    GMainContext* m_context;
    std::vector<GMainLoop*> m_running; // innermost last
};

} // namespace platform
