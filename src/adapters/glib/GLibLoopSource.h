#pragma once
// A backend's LoopSource as a GSource of a GLib main context (GTK's loop among them): the component
// runs when its descriptors are readable or its next deadline is due, and never on a timer of its own.
//   platform::GLibLoopSource source(screen.loopSource());    // attached to the thread's default context
// Header-only, so that the component's libraries link no GLib.

#include "platform/toolkit/LoopSource.h"

#include <glib.h>

#include <chrono>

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
            g_source_add_unix_fd(&m_source->base, descriptor, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR));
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

    // GDK's Wayland source holds a prepared read of the shared connection from its prepare to its
    // check, and a read of ours in between would wait for it for ever. Of sources of one priority
    // GLib prepares and checks each, in the order they were attached; ours comes after GDK's (the
    // display was open before the backend), so our check is the first safe place to handle what
    // GDK read for us off the socket, before the loop sleeps again.
    static gboolean prepare(GSource* base, gint* timeout) {
        return due(reinterpret_cast<Source*>(base)->owner->m_loop, timeout);
    }

    static gboolean check(GSource* base) {
        LoopSource& loop = reinterpret_cast<Source*>(base)->owner->m_loop;
        gint timeout = 0;
        // A due timer may open a message box, whose nested loop GLib refuses inside check: the
        // dispatch runs it.
        if (due(loop, &timeout)) return TRUE;
        loop.dispatch();
        return due(loop, &timeout);
    }

    static gboolean dispatch(GSource* base, GSourceFunc, gpointer) {
        reinterpret_cast<Source*>(base)->owner->m_loop.dispatch();
        return G_SOURCE_CONTINUE;
    }

    LoopSource& m_loop;
    Source* m_source;
};

} // namespace platform
