#pragma once
// A panel host on the headless backend for the benchmarks: the kit, the component registry and the
// loaded library, configured as a 1280 panel with machine 2.

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/kit/HmiKit.h"
#include "platform/kit/Host.h"
#include "platform/runtime/Dispatchable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace bench {

class BenchHost : public platform::Host {
  public:
    BenchHost() {
        kit.registerServices(components);
        kit.followPictureRounds(headless);
        ostrel::registerCCheck(components, library);
        headless.setPictureFolder(OSTREL_ASSETS_DIR);
        kit.store().set("parameter<.aufloesung>", int32_t(1280));
        kit.store().set("Ch-1.param_client<.arabisch>", int32_t(0));
        setWords(0, 0);
    }

    platform::Backend& backend() override { return headless; }
    platform::ComponentRegistry& registry() override { return components; }
    std::shared_ptr<platform::VariableService> variableService() override { return kit.variables(); }
    const platform::LanguageDatabase& language() override { return kit.language(); }

    static std::string word(const char* column) {
        return std::string("Ch1.2_T_status<.m2_st_check_") + column + ">";
    }
    void setWords(int aktuell, int ausloeser) {
        kit.store().set(word("aktuell"), int32_t(aktuell));
        kit.store().set(word("ausloeser"), int32_t(ausloeser));
    }

    // A panel's store holds far more than the component's four variables: process values of a
    // line of eight machines, named the way the status words are.
    static std::string processValue(int value) {
        const std::string machine = std::to_string(value % 8 + 1);
        return "Ch1." + machine + "_T_process<.m" + machine + "_value_" + std::to_string(value / 8) + ">";
    }
    void fillPanelStore(int count) {
        for (int value = 0; value < count; ++value)
            kit.store().set(processValue(value), int32_t(value));
    }

    // ShowMe as a host calls it: late-bound on one CCheck object, the arrow at (400, 300).
    void showMe() {
        if (!m_check) m_check = components.create(ostrel::kCCheckProgId);
        std::array<platform::Variant, 5> args{platform::Variant(int32_t(400)),
                                              platform::Variant(int32_t(300)), platform::Variant(int32_t(7)),
                                              platform::Variant(int32_t(1)), platform::Variant("2")};
        platform::callByName(*m_check, "ShowMe", args);
    }

    ostrel::CheckForm& window() { return library.window(); }

    platform::FaultSwitches faults;
    platform::HeadlessBackend headless{faults};
    platform::ComponentRegistry components;
    platform::HmiKit kit{faults, OSTREL_ASSETS_DIR};
    ostrel::LoadedLibrary library{*this};

  private:
    std::shared_ptr<platform::Dispatchable> m_check;
};

} // namespace bench
