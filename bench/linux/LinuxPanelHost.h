#pragma once
// A panel host on the Linux backend for the benchmarks: the kit, the component registry and a
// library that can be loaded afresh, configured as a 1280 panel with machine 2. Needs DISPLAY.

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "platform/backends/linux/LinuxBackend.h"
#include "platform/backends/linux/LinuxWindow.h"
#include "platform/kit/HmiKit.h"
#include "platform/kit/Host.h"
#include "platform/runtime/Dispatchable.h"
#include "platform/toolkit/Timer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace linuxbench {

class LinuxPanelHost : public platform::Host {
  public:
    LinuxPanelHost() {
        kit.registerServices(components);
        kit.followPictureRounds(x11);
        kit.store().set("parameter<.aufloesung>", int32_t(1280));
        kit.store().set("Ch-1.param_client<.arabisch>", int32_t(0));
        setWords(0, 0);
        loadLibrary();
    }
    ~LinuxPanelHost() override { unloadLibrary(); }

    platform::Backend& backend() override { return x11; }
    platform::ComponentRegistry& registry() override { return components; }
    std::shared_ptr<platform::VariableService> variableService() override { return kit.variables(); }
    const platform::LanguageDatabase& language() override { return kit.language(); }

    void setWords(int aktuell, int ausloeser) {
        kit.store().set("Ch1.2_T_status<.m2_st_check_aktuell>", int32_t(aktuell));
        kit.store().set("Ch1.2_T_status<.m2_st_check_ausloeser>", int32_t(ausloeser));
    }

    // As a host loads the component: a library without a window object yet.
    void loadLibrary() {
        unloadLibrary();
        m_library = std::make_unique<ostrel::LoadedLibrary>(*this);
        ostrel::registerCCheck(components, *m_library);
    }
    // Releases the CCheck object and the library with its window.
    void unloadLibrary() {
        m_check.reset();
        components.remove(ostrel::kCCheckProgId);
        m_library.reset();
    }

    // ShowMe as a host calls it: late-bound on one CCheck object, the arrow at (400, 300).
    void showMe() {
        if (!m_check) m_check = components.create(ostrel::kCCheckProgId);
        std::array<platform::Variant, 5> args{platform::Variant(int32_t(400)),
                                              platform::Variant(int32_t(300)), platform::Variant(int32_t(7)),
                                              platform::Variant(int32_t(1)), platform::Variant("2")};
        platform::callByName(*m_check, "ShowMe", args);
    }
    void closeMe() {
        if (m_check) platform::callByName(*m_check, "CloseMe", {});
    }
    // ShowMe, then the event loop until the window is on the screen and painted there.
    void showUntilPainted();
    // Lets the window manager finish with windows that went away, so that the next one starts
    // from a quiet screen.
    void settle();

    ostrel::CheckForm& window() { return m_library->window(); }
    platform::LinuxWindow& peer() { return dynamic_cast<platform::LinuxWindow&>(*window().peer()); }
    platform::Timer& timer() { return window().controlAs<platform::Timer>("Timer"); }

    platform::FaultSwitches faults;
    platform::LinuxBackend x11;
    platform::ComponentRegistry components;
    platform::HmiKit kit{faults, OSTREL_ASSETS_DIR};

  private:
    std::unique_ptr<ostrel::LoadedLibrary> m_library;
    std::shared_ptr<platform::Dispatchable> m_check;
};

} // namespace linuxbench
