#pragma once
// What a rehearsal records of a backend and its picture source (message box texts, picture loads)
// and the faults it switches on there ("metrics", "picture:NAME"), the same on every backend.

#include "ostrel-check/FaultSwitches.h"

#include <string>
#include <utility>
#include <vector>

namespace player {

class Rehearsal {
  public:
    explicit Rehearsal(const FaultSwitches& faults) : m_faults(faults) {}

    // Fails while the "metrics" fault is on.
    void readingMetrics() const;
    // Counts the load; fails with 481 while the file's "picture:NAME" fault is on.
    void loadingPicture(const std::string& fileName);
    void showingMessage(const std::string& prompt) { m_messages.push_back(prompt); }

    // The folder below which "picture:NAME" faults name their pictures.
    void setPictureFolder(const std::string& folder) { m_pictureFolder = folder; }
    const std::vector<std::string>& messages() const { return m_messages; }
    long pictureLoads() const { return m_pictureLoads; }

  private:
    const FaultSwitches& m_faults;
    std::string m_pictureFolder;
    std::vector<std::string> m_messages;
    long m_pictureLoads{0};
};

// A backend that keeps a rehearsal's records and faults on top of whatever else it does, so that the
// rehearsal on each backend counts the same way.
template <class WindowBackend> class Rehearsed : public WindowBackend {
  public:
    template <class... Arguments>
    explicit Rehearsed(const FaultSwitches& faults, Arguments&&... arguments)
        : WindowBackend(std::forward<Arguments>(arguments)...), m_rehearsal(faults) {}

    float screenTwipsPerPixelX() override {
        m_rehearsal.readingMetrics();
        return WindowBackend::screenTwipsPerPixelX();
    }
    float screenTwipsPerPixelY() override {
        m_rehearsal.readingMetrics();
        return WindowBackend::screenTwipsPerPixelY();
    }
    // As the backend shows it: a window system's waits for the operator, as on the panel.
    void messageBox(const std::string& prompt) override {
        m_rehearsal.showingMessage(prompt);
        WindowBackend::messageBox(prompt);
    }

    Rehearsal& rehearsal() { return m_rehearsal; }
    const Rehearsal& rehearsal() const { return m_rehearsal; }

  private:
    Rehearsal m_rehearsal;
};

} // namespace player
