#pragma once
// A backend's LoopSource as a GSource of a GLib main context (GTK's loop among them): the component
// runs when its descriptors are readable or its next deadline is due, and never on a timer of its own.
//   platform::GLibLoopSource source(screen.loopSource());    // attached to the thread's default context
// Header-only, so that the component's libraries link no GLib.

#include "platform/toolkit/LoopSource.h"

#include <glib.h>

#include <chrono>
#include <vector>

namespace platform {

class GLibLoopSource {
  public:
    explicit GLibLoopSource(LoopSource& loop, GMainContext* context = nullptr) : m_loop(loop) {
        static GSourceFuncs functions{prepare, check, dispatch, nullptr, nullptr, nullptr};
        m_source = reinterpret_cast<Source*>(g_source_new(&functions, sizeof(Source)));
        m_source->owner = this;
        g_source_set_name(&m_source->base, "ostrel-header-check");
        // A message box opened from our dispatch waits in a nested loop that must dispatch us again.
        g_source_set_can_recurse(&m_source->base, TRUE);
        for (int descriptor : loop.descriptors())
            m_tags.push_back(g_source_add_unix_fd(&m_source->base, descriptor,
                                                  GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR)));
        g_source_attach(&m_source->base, context);
        // The next prepare picks the new deadline up; a loop asleep with the old one must get there first.
        GMainContext* owner = g_source_get_context(&m_source->base);
        loop.setDeadlineListener([owner] { g_main_context_wakeup(owner); });
    }
    ~GLibLoopSource() {
        m_loop.setDeadlineListener({});
        g_source_destroy(&m_source->base);
        g_source_unref(&m_source->base);
    }
    GLibLoopSource(const GLibLoopSource&) = delete;
    GLibLoopSource& operator=(const GLibLoopSource&) = delete;

    GSource* source() const { return &m_source->base; }

  private:
    struct Source {
        GSource base;
        GLibLoopSource* owner;
    };

    static bool due(const LoopSource& loop, gint* timeout) {
        const auto deadline = loop.nextDeadline();
        if (!deadline) {
            *timeout = -1;
            return false;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - LoopSource::Clock::now()).count();
        *timeout = left > 0 ? static_cast<gint>(left) : 0;
        return left <= 0;
    }

    // The deadline is now while events wait in the backend's queue, also those GDK read for it off
    // a shared Wayland connection, so asking it is all a prepare needs: no component code runs in
    // prepare or check, where GLib refuses the nested loop of a message box, and no read of ours
    // waits for the one GDK's source holds prepared from its prepare to its check.
    static gboolean prepare(GSource* base, gint* timeout) {
        return due(reinterpret_cast<Source*>(base)->owner->m_loop, timeout);
    }

    static gboolean check(GSource* base) {
        GLibLoopSource& self = *reinterpret_cast<Source*>(base)->owner;
        gint timeout = 0;
        if (due(self.m_loop, &timeout)) return TRUE;
        for (gpointer tag : self.m_tags)
            if (g_source_query_unix_fd(base, tag) != 0) return TRUE;
        return FALSE;
    }

    static gboolean dispatch(GSource* base, GSourceFunc, gpointer) {
        reinterpret_cast<Source*>(base)->owner->m_loop.dispatch();
        return G_SOURCE_CONTINUE;
    }

    LoopSource& m_loop;
    Source* m_source;
    std::vector<gpointer> m_tags; // the descriptors' watches
};

} // namespace platform
