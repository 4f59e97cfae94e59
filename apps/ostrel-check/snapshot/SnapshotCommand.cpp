/*
 * Registers the `snapshot` subcommand and, when it is run, gives the component two status words,
 * has it show its window on a headless host and writes that window to a PNG. The words come either
 * from the command line, set in the host's own store, or from a controller whose variables the
 * host is built on. addSnapshotCommand declares the options; runSnapshot does the work later,
 * through the returned callable, with what the parser stored in the shared options object.
 */
#include "backends/cairo/FormSnapshot.h"
#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/ControllerLink.h"
#include "ostrel-check/ControllerOptions.h"
#include "ostrel-check/ControllerPanelHost.h"
#include "ostrel-check/FileNameEnding.h"
#include "ostrel-check/HeadlessScenarioBackend.h"
#include "ostrel-check/PanelOptions.h"
#include "ostrel-check/PanelSetup.h"
#include "ostrel-check/StopCauses.h"
#include "ostrel-check/Subcommand.h"

// Before X11, whose macros (Success, None) would rename what CLI11 declares.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// `ostrel-check snapshot`: one PNG picture of the window for a panel and a pair of status words.
namespace player {

namespace {

struct SnapshotOptions {
    PanelOptions panel;
    int16_t current{0};
    int16_t trigger{0};
    std::string file;
    std::string plc; // HOST:PORT; empty: the words given
    std::string map; // empty: the shipped one
};

// Takes the options by value, so filling in the asset folder leaves the parser's object as it was.
// A failure inside the try becomes one line on `err` and exit code 1.
int runSnapshot(SnapshotOptions options, const CommonOptions& common, std::ostream& out, std::ostream& err) {
    options.panel.assets = findAssetFolder(assetSearchFor(common.assets));
    try {
        auto headless = [](const FaultSwitches& faults) {
            return std::make_unique<HeadlessScenarioBackend>(faults);
        };
        // Declared before `panel` and so destroyed after it: the controller's panel host is built
        // on this link's variables.
        std::unique_ptr<ControllerLink> controller;
        std::unique_ptr<PlayerHost> panel;
        if (options.plc.empty()) {
            panel = std::make_unique<PlayerHost>(headless, options.panel.assets);
            // The "2" must agree with the prefix given to ShowMe below, since it is part of what
            // selects the variables set here.
            panel->kit().store().set(currentStateVariable("2"), platform::Variant(options.current));
            panel->kit().store().set(triggerVariable("2"), platform::Variant(options.trigger));
        } else {
            controller = linkToController(options.plc, options.map, options.panel.assets, {});
            // The window is shown and rendered a single time, so the wait comes first: a word
            // arriving later would be missing from the picture.
            controller->waitForStatusWords(kFirstAnswerPatience);
            for (const std::string& note : controller->startNotes())
                err << "snapshot: " << note << "\n";
            panel = std::make_unique<ControllerPanelHost>(headless, options.panel.assets,
                                                          controller->variables());
        }
        PlayerHost& host = *panel;
        configurePanel(host, options.panel);
        ostrel::LoadedLibrary library(host);
        ostrel::CCheck check(library);
        int16_t x = 0, y = 0, fault = 0, machine = 2;
        std::string prefix = "2";
        check.ShowMe(x, y, fault, machine, prefix);
        platform::renderFormToPng(library.window(), options.file, host.backend().nativeTwipsPerPixelX(),
                                  host.backend().nativeTwipsPerPixelY());
        // Reported after rendering, so a throw there leaves no success line on `out`.
        out << "snapshot: " << options.file;
        if (controller) out << " (" << controller->description() << ")";
        out << "\n";
        return 0;
    } catch (const std::exception& failure) {
        err << "ostrel-check snapshot: " << failure.what() << "\n";
        return 1;
    }
}

// The bit -> cause table of the snapshot's help, in the window's own texts.
std::string bitTable() {
    std::string table = "The status words' bits 0 to 7 light the lamps of these stop causes "
                        "(bit 0 is 1 or 0x01, bit 7 is 128 or 0x80):";
    std::vector<std::string> causes = stopCauses();
    for (size_t bit = 0; bit < causes.size(); ++bit)
        table += "\n  bit " + std::to_string(bit) + "  " + causes[bit];
    return table;
}

} // namespace

Subcommand addSnapshotCommand(CLI::App& app, const CommonOptions& common) {
    // Shared because CLI11 keeps references to these fields and writes them while parsing, after
    // this function has returned; the callable's copy keeps them alive. `common` is held by
    // reference and must outlive the callable.
    auto options = std::make_shared<SnapshotOptions>();
    CLI::App* command = app.add_subcommand(
        "snapshot", "Writes a PNG picture of the window as a panel of that resolution and language shows it\n"
                    "for the two status words (machine prefix \"2\"); needs no X server");
    addPanelOptions(*command, options->panel);
    addStatusWordOption(*command, "--aktuell", options->current, "the current-state word");
    addStatusWordOption(*command, "--ausloeser", options->trigger, "the trigger word");
    addControllerOptions(
        *command, options->plc, options->map,
        "read both status words once from this controller (instead of --aktuell, --ausloeser)");
    // get_option throws on an unknown name, so these rules must follow the calls that add the
    // options.
    command->get_option("--plc")->excludes("--aktuell")->excludes("--ausloeser");
    command->get_option("--map")->needs("--plc");
    command->add_option("--out", options->file, "the PNG file to write")
        ->type_name("FILE.png")
        ->required()
        ->check(fileNameEnding(".png", "the snapshot is written as PNG"));
    // Passed as a function, so CLI11 builds the table when the help is printed and not at each
    // start.
    command->footer(bitTable);
    return {command, [options, &common](std::ostream& out, std::ostream& err) {
                return runSnapshot(*options, common, out, err);
            }};
}

} // namespace player
