// A panel host for the stop-diagnosis window: it sets up the kit's services, shows the window for a
// stop at machine 2, feeds the two status words while the machine stands, tells the failure
// reports the component handed to the kit, and closes the window.
//   panel-host [--headless] [--assets DIR]
// On an X server the window shows for a few seconds; --headless runs the same on virtual time.

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "display/MGlobal.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/linux/LinuxBackend.h"
#include "platform/kit/HmiKit.h"
#include "platform/kit/Host.h"
#include "platform/runtime/Failure.h"
#include "window/StatusVariable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace {

// What the component asks its host for: the backend that shows its window, the registry in which
// it finds the kit's file-name and error-message services, the variables and the language texts.
class PanelHost : public platform::Host {
  public:
    PanelHost(platform::Backend& screen, const std::string& assets) : kit(faults, assets), m_screen(screen) {
        kit.registerServices(components);
        kit.followPictureRounds(screen);
    }
    platform::Backend& backend() override { return m_screen; }
    platform::ComponentRegistry& registry() override { return components; }
    std::shared_ptr<platform::VariableService> variableService() override { return kit.variables(); }
    const platform::LanguageDatabase& language() override { return kit.language(); }

    platform::FaultSwitches faults; // the kit's test switches: none on in a panel
    platform::ComponentRegistry components;
    platform::HmiKit kit; // its picture folder holds Standard/OstrelHeader/*.gif

  private:
    platform::Backend& m_screen;
};

// Machine 2's status words: one bit per lamp, the current state and what triggered the stop.
void setWords(PanelHost& host, int32_t aktuell, int32_t ausloeser) {
    host.kit.store().set(ostrel::StatusVariable("2", ostrel::kSpalteAktuell), aktuell);
    host.kit.store().set(ostrel::StatusVariable("2", ostrel::kSpalteAusloeser), ausloeser);
}

int runPanel(platform::Backend& screen, const std::string& assets, const std::function<void(int)>& wait) {
    PanelHost host(screen, assets);
    host.kit.store().set(ostrel::kAufloesungVariable, int32_t(1280));
    host.kit.store().set(ostrel::kArabischVariable, int32_t(0));
    try {
        host.kit.language().loadFile(platform::languageFilePath(assets, "en"));
    } catch (const platform::Failure& failure) {
        // The window then shows its own (German) texts.
        std::cerr << "panel-host: no English texts (" << failure.description() << ")\n";
    }

    // The library's state, and CCheck found by its ProgID as the panel's script finds it.
    ostrel::LoadedLibrary library(host);
    ostrel::registerCCheck(host.components, library);
    std::shared_ptr<platform::Dispatchable> check = host.components.create(ostrel::kCCheckProgId);

    // The stop: the arrow at (900, 700) pixels, station 12, side 2, machine "2".
    setWords(host, 0b0000'0101, 0b0000'0100);
    std::array<platform::Variant, 5> stop{int32_t(900), int32_t(700), int32_t(12), int32_t(2), "2"};
    platform::callByName(*check, "ShowMe", stop); // shows the window and lights the lamps
    platform::callByName(*check, "Werte", stop);  // places it beside the arrow
    // While the machine stands, the window follows the words on its own 500 ms timer.
    for (int32_t aktuell : {0b0000'0111, 0b0000'0110, 0b0000'0010}) {
        wait(1000);
        setWords(host, aktuell, 0b0000'0100);
    }
    wait(1000);
    platform::callByName(*check, "CloseMe", {});

    // No failure reaches the host: failing steps went to the kit's error-message service.
    for (const platform::ErrorReport& report : host.kit.reports())
        std::cerr << "panel-host: the component reported " << report.procedure << ": " << report.description
                  << " (" << report.number << ")\n";
    std::cout << "panel-host: the window was shown for a stop and closed, " << host.kit.reports().size()
              << " failure reports\n";
    return host.kit.reports().empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    std::string assets = PANEL_ASSETS;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--headless") {
            headless = true;
        } else if (argument == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else {
            std::cerr << "usage: panel-host [--headless] [--assets DIR]\n";
            return 2;
        }
    }
    try {
        if (headless) {
            platform::FaultSwitches none;
            platform::HeadlessBackend screen(none);
            screen.setPictureFolder(assets);
            return runPanel(screen, assets, [&](int milliseconds) { screen.advance(milliseconds); });
        }
        platform::LinuxBackend screen; // the X server DISPLAY names
        return runPanel(screen, assets, [&](int milliseconds) { screen.runFor(milliseconds); });
    } catch (const std::exception& failure) {
        std::cerr << "panel-host: " << failure.what() << "\n";
        return 1;
    }
}
