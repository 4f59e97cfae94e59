// A panel host for the stop-diagnosis window: it sets up the kit's services, shows the window for a
// stop at machine 2, feeds the two status words while the machine stands (or lets its controller
// feed them), tells the failure reports the component handed to the kit, and closes the window.
//   panel-host [--headless] [--assets DIR] [--plc HOST:PORT [--map FILE]] [--journal FILE [--plant SETTINGS]]
// On an X server the window shows for a few seconds; --headless runs the same on virtual time.
// It exits 0 when the component reported no failure, 1 when it did (a controller that went away
// among them), and closes the window in every case.
// With --plc the status words come from a Modbus TCP controller through the kit's Modbus service,
// at the registers the map file names (default: the demo line's map among the assets, which
// `ostrel-check plc-sim` serves); the resolution and the right-to-left switch stay the panel's.
// With --journal the host keeps a stop journal beside the component (docs/journal.md), fed by its
// calls and its variable reads; with --plant as well its stop events go to an MQTT broker, whose
// address and credentials come from the SETTINGS file or OSTREL_PLANT_* in the environment, never
// from the command line (docs/journal.md).

#include "backends/headless/HeadlessBackend.h"
#include "backends/x11/LinuxBackend.h"
#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "display/MGlobal.h"
#include "plant/controller/ModbusEndpoint.h"
#include "plant/controller/ModbusMap.h"
#include "plant/controller/ModbusVariableService.h"
#include "plant/controller/PanelVariableService.h"
#include "plant/journal/JournalWatch.h"
#include "plant/journal/SqliteDatabase.h"
#include "plant/mqtt/PlantLink.h"
#include "platform/controls/KitLabel.h"
#include "platform/kit/HmiKit.h"
#include "platform/picture/CachedPictureLoader.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"
#include "platform/services/Host.h"
#include "window/CheckForm.h"
#include "window/StatusVariable.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// What the component asks its host for: the backend that shows its window, the picture source it
// loads its lamps from, the registry in which it finds the kit's file-name and error-message
// services, the variables and the language texts.
class PanelHost : public platform::Host {
  public:
    PanelHost(platform::Backend& screen, const std::string& assets,
              std::shared_ptr<platform::ModbusVariableService> controller)
        : kit(assets, lampPictures), m_screen(screen), m_controller(std::move(controller)) {
        kit.registerServices(components);
    }
    platform::Backend& backend() override { return m_screen; }
    platform::PictureSource& pictures() override { return lampPictures; }
    platform::ComponentRegistry& registry() override { return components; }
    // With a controller, what its map names comes from it and the panel's own settings from the
    // kit's store; without one, everything from the store.
    std::shared_ptr<platform::VariableService> variableService() override {
        std::shared_ptr<platform::VariableService> variables = kit.variables();
        if (m_controller)
            variables = std::make_shared<platform::PanelVariableService>(m_controller, variables);
        return journal ? journal->watchVariables(variables) : variables;
    }
    const platform::LanguageDatabase& language() override { return kit.language(); }

    platform::ComponentRegistry components;
    platform::CachedPictureLoader lampPictures;      // GIF files, each read as the kit checked it
    platform::HmiKit kit;                            // its picture folder holds Standard/OstrelHeader/*.gif
    std::shared_ptr<platform::JournalWatch> journal; // null: no stop journal

  private:
    platform::Backend& m_screen;
    std::shared_ptr<platform::ModbusVariableService> m_controller;
};

constexpr const char* kMaschine = "2";

// Machine 2's status words: one bit per lamp, the current state and what triggered the stop.
void setWords(PanelHost& host, int32_t aktuell, int32_t ausloeser) {
    host.kit.store().set(ostrel::StatusVariable(kMaschine, ostrel::kSpalteAktuell), aktuell);
    host.kit.store().set(ostrel::StatusVariable(kMaschine, ostrel::kSpalteAusloeser), ausloeser);
}

// The words as the component reads them; a platform::Failure while the controller has none.
std::string wordsIn(platform::VariableService& variables) {
    const int16_t aktuell =
        platform::toInteger(variables.read(ostrel::StatusVariable(kMaschine, ostrel::kSpalteAktuell)));
    const int16_t ausloeser =
        platform::toInteger(variables.read(ostrel::StatusVariable(kMaschine, ostrel::kSpalteAusloeser)));
    char text[48];
    std::snprintf(text, sizeof text, "aktuell 0x%04X, ausloeser 0x%04X", static_cast<uint16_t>(aktuell),
                  static_cast<uint16_t>(ausloeser));
    return text;
}

// The service polls in the background from the start; the window is shown once its words are in.
std::shared_ptr<platform::ModbusVariableService> connectController(const std::string& plc,
                                                                   const std::string& mapFile) {
    const platform::ModbusEndpoint endpoint = platform::modbusEndpointFrom(plc);
    // Each change of the link once, as a line of the kit's log.
    auto tellLink = [](const platform::ModbusLinkChange& change) {
        std::cerr << "panel-host: " + platform::linkLine(change) + "\n";
    };
    auto controller = std::make_shared<platform::ModbusVariableService>(
        platform::ModbusMap::load(mapFile), endpoint.host, endpoint.port, tellLink);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (true) {
        try {
            wordsIn(*controller);
            return controller;
        } catch (const platform::Failure& notYet) {
            if (std::chrono::steady_clock::now() >= giveUp)
                throw std::runtime_error("no status words from the controller at " + controller->endpoint() +
                                         ": " + notYet.description());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Shows the controller's words once a second; says once when they stop coming, and once when they
// come again. The lamps are the component's business: it reads the same service and darkens them.
class ControllerWatch {
  public:
    explicit ControllerWatch(platform::VariableService& controller) : m_controller(controller) {}

    void look() {
        try {
            const std::string words = wordsIn(m_controller);
            if (m_lost) std::cout << "panel-host: the controller answers again\n";
            m_lost = false;
            std::cout << "panel-host: read from the controller: " << words << "\n";
        } catch (const platform::Failure& failure) {
            if (!m_lost)
                std::cout << "panel-host: controller link lost: " << failure.description()
                          << "; the window's lamps stay dark until it answers again\n";
            m_lost = true;
        }
    }

  private:
    platform::VariableService& m_controller;
    bool m_lost{false};
};

// Whatever happens while the window is shown, the host closes it: a panel never leaves it behind.
class ShownWindow {
  public:
    ShownWindow(platform::Dispatchable& check, std::array<platform::Variant, 5>& stop,
                platform::ModbusVariableService* controller)
        : m_check(check), m_controller(controller) {
        // Optional: the first poll starts now instead of at ShowMe's first read, which waits for it.
        if (m_controller) m_controller->windowShown(true);
        platform::callByName(m_check, "ShowMe", stop); // shows the window and lights the lamps
        platform::callByName(m_check, "Werte", stop);  // places it beside the arrow
    }
    ~ShownWindow() {
        platform::callByName(m_check, "CloseMe", {});
        if (m_controller) m_controller->windowShown(false);
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

  private:
    platform::Dispatchable& m_check;
    platform::ModbusVariableService* m_controller;
};

int runPanel(platform::Backend& screen, const std::string& assets,
             const std::shared_ptr<platform::ModbusVariableService>& controller,
             const std::function<void(int)>& wait, const std::string& journalFile,
             const std::string& plantFile) {
    PanelHost host(screen, assets, controller);
    std::unique_ptr<platform::PlantLink> plant;
    if (!journalFile.empty()) {
        auto report = [](const std::string& problem) {
            std::cerr << "panel-host: stop journal: " << problem << "\n";
        };
        try {
            host.journal = std::make_shared<platform::JournalWatch>(
                std::make_unique<platform::StopJournal>(journalFile),
                [](const std::string& prefix, platform::StatusWord word) {
                    return ostrel::StatusVariable(prefix, word == platform::StatusWord::Current
                                                              ? ostrel::kSpalteAktuell
                                                              : ostrel::kSpalteAusloeser);
                },
                report);
        } catch (const platform::JournalError& error) {
            report(std::string(error.what()) + "; the panel runs without a journal"); // and goes on
        }
    }
    if (host.journal && !plantFile.empty()) {
        try {
            plant = std::make_unique<platform::PlantLink>(
                platform::readPlantSettings(plantFile), journalFile,
                [](const std::string& problem) { std::cerr << "panel-host: plant link: " + problem + "\n"; });
            host.journal->journal().onEvent([link = plant.get()] { link->wake(); });
        } catch (const std::exception& error) {
            std::cerr << "panel-host: plant link: " << error.what() << "; the panel runs without it\n";
        }
    }
    // The panel's own settings: its resolution and right-to-left switch.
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
    if (host.journal) // the causes' texts as the window shows them
        check = host.journal->watchCheck(check, [&library] {
            std::vector<std::string> texts;
            if (ostrel::CheckForm* window = library.existingWindow())
                for (int16_t bit = 0; bit < platform::kCauseTexts; ++bit)
                    texts.push_back(
                        window->controlAs<platform::KitLabel>("BeschriftungFehler", bit).caption());
            return texts;
        });

    // The stop: the arrow at (900, 700) pixels, station 12, side 2, machine "2".
    if (controller)
        std::cout << "panel-host: status words over Modbus TCP from " << controller->endpoint() << "\n";
    else
        setWords(host, 0b0000'0101, 0b0000'0100);
    std::array<platform::Variant, 5> stop{int32_t(900), int32_t(700), int32_t(12), int32_t(2), kMaschine};
    {
        ShownWindow shown(*check, stop, controller.get());
        std::optional<ControllerWatch> watch;
        if (controller) watch.emplace(*controller);
        // While the machine stands, the window follows the words on its own 500 ms timer.
        for (int32_t aktuell : {0b0000'0111, 0b0000'0110, 0b0000'0010}) {
            wait(1000);
            if (watch)
                watch->look();
            else
                setWords(host, aktuell, 0b0000'0100);
        }
        wait(1000);
    }
    if (plant) {
        host.journal->journal().onEvent({});
        // This host ends after one stop: it gives the broker a moment for the stop's events. What is
        // not acknowledged by then waits in the journal and goes out at the next start.
        try {
            platform::SqliteDatabase journal(journalFile, platform::SqliteDatabase::Mode::ReadOnly);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            int64_t waiting = 0;
            while ((waiting = journal.integer("SELECT count(*) FROM events WHERE sent = 0")) > 0 &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (waiting > 0)
                std::cout << "panel-host: " << waiting << " stop events wait in the journal for the broker\n";
            else
                std::cout << "panel-host: the broker has every stop event of the journal\n";
        } catch (const platform::JournalError& error) {
            std::cerr << "panel-host: stop journal: " << error.what() << "\n";
        }
    }

    // No failure reaches the host: failing steps went to the kit's error-message service.
    for (const platform::ErrorReport& report : host.kit.reports())
        std::cerr << "panel-host: the component reported " << report.procedure << ": " << report.description
                  << " (" << report.number << ")\n";
    std::cout << "panel-host: the window was shown for a stop and closed, " << host.kit.reports().size()
              << " failure reports\n";
    return host.kit.reports().empty() ? 0 : 1;
}

int usage() {
    std::cerr << "usage: panel-host [--headless] [--assets DIR] [--plc HOST:PORT [--map FILE]] "
                 "[--journal FILE [--plant SETTINGS]]\n"
                 "  --plant SETTINGS  with --journal: send the stop events to an MQTT broker; SETTINGS is\n"
                 "                    a file of key = value lines (host, port, line, machine, username,\n"
                 "                    password, cafile ...), OSTREL_PLANT_<KEY> in the environment wins;\n"
                 "                    see docs/journal.md\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Each line tells what happens now, also into a pipe or a log file.
    std::cout << std::unitbuf;
    bool headless = false;
    std::string assets = PANEL_ASSETS;
    std::string plc;
    std::string map;
    std::string journal;
    std::string plant;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--headless") {
            headless = true;
        } else if (argument == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (argument == "--plc" && i + 1 < argc) {
            plc = argv[++i];
        } else if (argument == "--map" && i + 1 < argc) {
            map = argv[++i];
        } else if (argument == "--journal" && i + 1 < argc) {
            journal = argv[++i];
        } else if (argument == "--plant" && i + 1 < argc) {
            plant = argv[++i];
        } else {
            return usage();
        }
    }
    if (!plant.empty() && journal.empty()) return usage(); // the events go out from the journal
    if (map.empty()) map = assets + "/plc/packaging-line.json";
    try {
        std::shared_ptr<platform::ModbusVariableService> controller;
        if (!plc.empty()) controller = connectController(plc, map);
        if (headless) {
            platform::HeadlessBackend screen;
            return runPanel(
                screen, assets, controller,
                [&](int milliseconds) {
                    screen.advance(milliseconds);
                    // A controller's words change in real time: virtual time keeps pace with it.
                    if (controller) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                },
                journal, plant);
        }
        platform::LinuxBackend screen; // the X server DISPLAY names
        return runPanel(
            screen, assets, controller, [&](int milliseconds) { screen.runFor(milliseconds); }, journal,
            plant);
    } catch (const std::exception& failure) {
        std::cerr << "panel-host: " << failure.what() << "\n";
        return 1;
    }
}
