#pragma once
// What a host's own event loop needs to run a backend without a timer of its own and without
// polling it: the descriptors to watch, the next deadline (and word when it changes), and a
// dispatch that handles only what is ready.

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class LoopSource {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~LoopSource() = default;

    // The descriptors to watch for reading; they stay the same while the backend lives.
    virtual std::vector<int> descriptors() const = 0;
    // When dispatch() must run next at the latest; nothing while no timer runs.
    virtual std::optional<Clock::time_point> nextDeadline() const = 0;
    // Called on the UI thread whenever nextDeadline() may have changed (a timer started or stopped).
    virtual void setDeadlineListener(std::function<void()> listener) = 0;
    // Handles what is ready without blocking and without a round trip: events already read or
    // readable now, timers that are due; then sends what it queued. Cheap when nothing is ready, so
    // a host may also call it each time before its loop sleeps. On Wayland it may read the shared
    // connection: never call it on a thread that holds a prepared read of its own (between
    // wl_display_prepare_read and the read or cancel), where libwayland would wait for that read.
    virtual void dispatch() = 0;
};

} // namespace platform
