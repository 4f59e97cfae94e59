#pragma once
// A host for the component on the headless backend, made fresh per test so no state leaks, with
// the kit's services and the backend rehearsed: a test switches faults on as a scenario does.

#include "PanelHost.h"
#include "backends/headless/HeadlessBackend.h"
#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/Rehearsal.h"
#include "ostrel-check/RehearsedKit.h"
#include "ostrel-check/RehearsedPictures.h"
#include "platform/picture/CachedPictureLoader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The headless backend, counting the windows it opens: a window that was never opened was never
// shown, moved or made topmost either.
class CountingBackend : public platform::HeadlessBackend {
  public:
    using HeadlessBackend::HeadlessBackend;
    std::unique_ptr<platform::WindowPeer> createWindow(platform::Form& form) override {
        ++windowsOpened;
        return HeadlessBackend::createWindow(form);
    }
    long windowsOpened{0};
};

// The kit's variables, with a hook that runs before each read: where a test's hostile service
// throws what a real one might.
class HookedVariables : public platform::VariableService {
  public:
    explicit HookedVariables(std::shared_ptr<platform::VariableService> inner) : m_inner(std::move(inner)) {}
    platform::Variant read(const std::string& name) override {
        if (beforeRead) beforeRead(name);
        return m_inner->read(name);
    }
    std::function<void(const std::string& name)> beforeRead;

  private:
    std::shared_ptr<platform::VariableService> m_inner;
};

// The headless backend and the picture source as the product has them, for measuring.
struct HeadlessScreen {
    platform::Backend& heldBackend() { return headless; }
    platform::PictureSource& heldPictures() { return pictureFiles; }

    CountingBackend headless;
    platform::CachedPictureLoader pictureFiles;
};

struct RehearsedScreen {
    RehearsedScreen() { headless.rehearsal().setPictureFolder(OSTREL_ASSETS_DIR); }
    platform::Backend& heldBackend() { return headless; }
    platform::PictureSource& heldPictures() { return rehearsedPictures; }

    player::FaultSwitches faults;
    player::Rehearsed<CountingBackend> headless{faults};
    platform::CachedPictureLoader pictureFiles;
    player::RehearsedPictures rehearsedPictures{headless.rehearsal(), pictureFiles};
};

// The status words are not set: each test says what the machine shows.
class TestHost : public PanelHost<RehearsedScreen> {
  public:
    TestHost() { rehearsal.registerServices(components); }

    std::shared_ptr<platform::VariableService> variableService() override {
        if (hookedVariables) return hookedVariables;
        return rehearsal.variables();
    }

    // "10100000" style: one character per lamp 0..7 of a column, 1 for the on picture and 0 for the
    // off picture of the current resolution, '?' for anything else.
    std::string lamps(const char* column) {
        std::string bits;
        for (int16_t i = 0; i < 8; ++i)
            bits += lampState(column, i);
        return bits;
    }
    char lampState(const char* column, int16_t i) {
        const auto& picture = window().controlAs<platform::Image>(column, i).picture();
        if (!picture) return '?';
        std::string name = picture->fileName();
        name = name.substr(name.find_last_of('/') + 1);
        for (char bit : {'0', '1'})
            if (name == std::string("OstrelHeader_Check_") + bit + "_" + global().AufloesungStr + ".gif")
                return bit;
        return '?';
    }

    std::shared_ptr<HookedVariables> hookedVariables; // null: the kit's own, rehearsed
    player::RehearsedKit rehearsal{kit, faults};
};
