#pragma once
// The scenario player on a real window system: what is the same on each of them, the rehearsal's
// records, the picture source of the platform (PictureFiles) and the folder its picture faults name
// pictures below.

#include "ostrel-check/Rehearsal.h"
#include "ostrel-check/RehearsedPictures.h"
#include "ostrel-check/ScenarioBackend.h"

#include <string>
#include <utility>
#include <vector>

namespace player {

template <class WindowBackend, class PictureFiles> class WindowScenarioBackend : public ScenarioBackend {
  public:
    template <class... Arguments>
    explicit WindowScenarioBackend(const FaultSwitches& faults, Arguments&&... arguments)
        : m_backend(faults, std::forward<Arguments>(arguments)...) {}

    platform::Backend& backend() override { return m_backend; }
    platform::PictureSource& pictures() override { return m_pictures; }
    void setPictureFolder(const std::string& folder) override {
        m_backend.rehearsal().setPictureFolder(folder);
    }
    const std::vector<std::string>& messages() const override { return m_backend.rehearsal().messages(); }
    long pictureLoads() const override { return m_backend.rehearsal().pictureLoads(); }

  protected:
    Rehearsed<WindowBackend> m_backend;
    PictureFiles m_files;
    RehearsedPictures m_pictures{m_backend.rehearsal(), m_files};
};

} // namespace player
