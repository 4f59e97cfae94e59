#pragma once
// A host for the component on the headless backend, made fresh per test so no state leaks.

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/kit/HmiKit.h"
#include "platform/kit/Host.h"
#include "platform/runtime/Dispatchable.h"
#include "window/StatusVariable.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

class TestHost : public platform::Host {
  public:
    TestHost() {
        kit.registerServices(components);
        kit.followPictureRounds(headless);
        ostrel::registerCCheck(components, library);
        headless.setPictureFolder(OSTREL_ASSETS_DIR);
        // A configured panel, as hosts have it; tests change or unset these.
        set(ostrel::kAufloesungVariable, int32_t(1280));
        set(ostrel::kArabischVariable, int32_t(0));
    }

    platform::Backend& backend() override { return headless; }
    platform::ComponentRegistry& registry() override { return components; }
    std::shared_ptr<platform::VariableService> variableService() override {
        if (hookedVariables) return hookedVariables;
        return kit.variables();
    }
    const platform::LanguageDatabase& language() override { return kit.language(); }

    // A new CCheck object, created the way a host creates it: by ProgID.
    std::shared_ptr<platform::Dispatchable> newCheck() { return components.create(ostrel::kCCheckProgId); }

    // ShowMe / Werte by name on the main object, with the arrow at (x, y) in pixels.
    void call(const char* method, int x = 0, int y = 0, const std::string& maschine = "2") {
        std::array<platform::Variant, 5> args{platform::Variant(int32_t(x)), platform::Variant(int32_t(y)),
                                              platform::Variant(int32_t(7)), platform::Variant(int32_t(1)),
                                              platform::Variant(maschine)};
        platform::callByName(mainCheck(), method, args);
    }
    void closeMe() { platform::callByName(mainCheck(), "CloseMe", {}); }

    platform::Dispatchable& mainCheck() {
        if (!m_main) m_main = newCheck();
        return *m_main;
    }

    void set(const std::string& name, platform::Variant value) { kit.store().set(name, std::move(value)); }
    static std::string word(std::string_view column, const std::string& maschine = "2") {
        return ostrel::StatusVariable(maschine, column);
    }
    void setWords(int aktuell, int ausloeser, const std::string& maschine = "2") {
        set(word("aktuell", maschine), int32_t(aktuell));
        set(word("ausloeser", maschine), int32_t(ausloeser));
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

    ostrel::CheckForm& window() { return *library.existingWindow(); }
    ostrel::MGlobal& global() { return library.global(); }
    const platform::ErrorReportLog& reports() const { return kit.reports(); }

    platform::FaultSwitches faults;
    CountingBackend headless{faults};
    std::shared_ptr<HookedVariables> hookedVariables; // null: the kit's own
    platform::ComponentRegistry components;
    platform::HmiKit kit{faults, OSTREL_ASSETS_DIR};
    ostrel::LoadedLibrary library{*this};

  private:
    std::shared_ptr<platform::Dispatchable> m_main;
};
