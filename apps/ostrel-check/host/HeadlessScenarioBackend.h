/*
 * Answers the scenario player's requests in-process by forwarding them to a headless backend
 * wrapped for rehearsal. Faults, message texts and picture counts all live in that wrapper's
 * rehearsal, which the picture source shares, so a picture loaded through pictures() can be
 * counted and made to fail there.
 */
#pragma once
// The scenario player on the headless backend: the player is the window system, so ticks and size
// changes go straight into the toolkit's model.

#include "backends/headless/HeadlessBackend.h"
#include "ostrel-check/Rehearsal.h"
#include "ostrel-check/RehearsedPictures.h"
#include "ostrel-check/ScenarioBackend.h"
#include "platform/picture/CachedPictureLoader.h"

namespace player {

class HeadlessScenarioBackend : public ScenarioBackend {
  public:
    explicit HeadlessScenarioBackend(const FaultSwitches& faults) : m_backend(faults) {}

    const char* name() const override { return "headless"; }
    platform::Backend& backend() override { return m_backend; }
    platform::PictureSource& pictures() override { return m_pictures; }
    void setTwipsPerPixel(float x, float y) override { m_backend.setTwipsPerPixel(x, y); }
    void setPictureFolder(const std::string& folder) override {
        m_backend.rehearsal().setPictureFolder(folder);
    }
    void advance(int64_t milliseconds) override { m_backend.advance(milliseconds); }
    void resize(platform::Form& form, float width, float height) override;
    const std::vector<std::string>& messages() const override { return m_backend.rehearsal().messages(); }
    long pictureLoads() const override { return m_backend.rehearsal().pictureLoads(); }

  private:
    Rehearsed<platform::HeadlessBackend> m_backend;
    platform::CachedPictureLoader m_files;
    // Must stay declared after m_backend and m_files: members are initialised in declaration
    // order, and this one is built from both.
    RehearsedPictures m_pictures{m_backend.rehearsal(), m_files};
};

} // namespace player
