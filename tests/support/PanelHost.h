#pragma once
// The component loaded into a panel host: the kit's services, the component registry and a library
// that can be loaded afresh, configured as a 1280 panel for a left-to-right client. Screen holds the
// backend and the picture source; as a base it is built first, so the kit can be handed its pictures.

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "display/MGlobal.h"
#include "platform/kit/HmiKit.h"
#include "platform/runtime/Dispatchable.h"
#include "platform/services/Host.h"
#include "window/StatusVariable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

template <class Screen> class PanelHost : public Screen, public platform::Host {
  public:
    PanelHost() {
        kit.registerServices(components);
        set(ostrel::kAufloesungVariable, int32_t(1280));
        set(ostrel::kArabischVariable, int32_t(0));
        loadLibrary();
    }
    ~PanelHost() override { unloadLibrary(); }

    platform::Backend& backend() override { return Screen::heldBackend(); }
    platform::PictureSource& pictures() override { return Screen::heldPictures(); }
    platform::ComponentRegistry& registry() override { return components; }
    std::shared_ptr<platform::VariableService> variableService() override { return kit.variables(); }
    const platform::LanguageDatabase& language() override { return kit.language(); }

    // As a host loads the component: a library without a window object yet.
    void loadLibrary() {
        unloadLibrary();
        m_library = std::make_unique<ostrel::LoadedLibrary>(*this);
        ostrel::registerCCheck(components, *m_library);
    }
    // Releases the main CCheck object and the library with its window.
    void unloadLibrary() {
        m_main.reset();
        components.remove(ostrel::kCCheckProgId);
        m_library.reset();
    }

    // A new CCheck object, created the way a host creates it: by ProgID.
    std::shared_ptr<platform::Dispatchable> newCheck() { return components.create(ostrel::kCCheckProgId); }
    platform::Dispatchable& mainCheck() {
        if (!m_main) m_main = newCheck();
        return *m_main;
    }

    // ShowMe / Werte by name on the main object, with the arrow at (x, y) in pixels.
    void call(const char* method, int x = 0, int y = 0, const std::string& maschine = "2") {
        std::array<platform::Variant, 5> args{platform::Variant(int32_t(x)), platform::Variant(int32_t(y)),
                                              platform::Variant(int32_t(7)), platform::Variant(int32_t(1)),
                                              platform::Variant(maschine)};
        platform::callByName(mainCheck(), method, args);
    }
    void showMe() { call("ShowMe", 400, 300); }
    void closeMe() { platform::callByName(mainCheck(), "CloseMe", {}); }

    void set(const std::string& name, platform::Variant value) { kit.store().set(name, std::move(value)); }
    static std::string word(std::string_view column, const std::string& maschine = "2") {
        return ostrel::StatusVariable(maschine, column);
    }
    void setWords(int aktuell, int ausloeser, const std::string& maschine = "2") {
        set(word(ostrel::kSpalteAktuell, maschine), int32_t(aktuell));
        set(word(ostrel::kSpalteAusloeser, maschine), int32_t(ausloeser));
    }

    ostrel::LoadedLibrary& library() { return *m_library; }
    // The window object, created on first use as the component creates it.
    ostrel::CheckForm& window() { return m_library->window(); }
    ostrel::MGlobal& global() { return m_library->global(); }
    const platform::ErrorReportLog& reports() const { return kit.reports(); }

    platform::ComponentRegistry components;
    platform::HmiKit kit{OSTREL_ASSETS_DIR, Screen::heldPictures()};

  private:
    std::unique_ptr<ostrel::LoadedLibrary> m_library;
    std::shared_ptr<platform::Dispatchable> m_main;
};
