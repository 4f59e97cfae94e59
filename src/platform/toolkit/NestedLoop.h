#pragma once
// A host's way of running a nested loop: a message box waits in it, so the host's toolkit keeps
// running (Qt: a QEventLoop; GLib: a nested GMainLoop).

namespace platform {

class NestedLoop {
  public:
    virtual ~NestedLoop() = default;

    // Runs the host's loop, with the backend's LoopSource in it, until quit() is called.
    virtual void run() = 0;
    // Makes the innermost run() return once control is back in it.
    virtual void quit() = 0;
};

} // namespace platform
