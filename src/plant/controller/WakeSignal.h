#pragma once
// Tells a thread that waits in poll() to stop: once raised, its descriptor stays readable.

namespace platform {

class WakeSignal {
  public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void raise();
    // For poll(): readable once raised.
    int descriptor() const { return m_descriptor; }

  private:
    int m_descriptor{-1};
};

} // namespace platform
