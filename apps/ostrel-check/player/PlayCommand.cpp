/*
 * Defines the "play" subcommand and runs it. addPlayCommand ties the options to a shared
 * PlayArguments and returns the command with a callback; the parser fills the arguments later, and
 * the callback hands them to play. There the scenario source is checked and opened, then passed as
 * a stream to runScenario, whose result becomes the exit status. A source that is turned away
 * before that gives a message on the error stream and kPlayerFailed.
 */
#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/BackendChoice.h"
#include "ostrel-check/ScenarioPlayer.h"
#include "ostrel-check/Subcommand.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>

namespace player {

namespace {

constexpr const char* kHostAndStatus =
    R"(The host starts with 15 twips per pixel, no language texts (the labels show their German
defaults), the shipped lamp pictures, and the object "main". A "lang" op replaces all language
texts. Relative paths ("pictures", "snapshot", a "lang" file) are taken from the scenario
file's folder.
Exit status: 0 every line ran; 2 a malformed line (the message names FILE:LINE and nothing
after it runs) or an op this build cannot carry out; 1 the player could not run (file not
readable, backend not available).)";

std::string scenarioFooter() {
    std::string ops;
    // The list is taken from scenarioOps, so the help names a new op without a change here.
    for (const std::string& op : scenarioOps())
        ops += (ops.empty() ? "" : ", ") + op;
    return "A scenario is UTF-8 text with one JSON object a line; blank lines and lines starting with #\n"
           "are skipped. Every op and field is described "
           "in\n/usr/share/doc/ostrel-header-check-doc/scenario-format.md\n"
           "(package ostrel-header-check-doc), with examples beside it; the ops:\n  " +
           ops + ".\n" + kHostAndStatus;
}

std::string backendHelp(const std::vector<std::string>& backends) {
    std::string help = "where the window is shown:";
    // The text for each name is chosen here. A backend name without a branch of its own is still
    // accepted by the option but gets no line in the help.
    for (const std::string& name : backends) {
        if (name == "headless") help += "\nheadless  no screen, virtual time, real picture files";
        if (name == "linux")
            help += "\nlinux     a real X11 window on DISPLAY; time passes for real\n"
                    "          and a message box waits for the operator";
        if (name == "wayland")
            help += "\nwayland   a real window on the Wayland compositor WAYLAND_DISPLAY\n"
                    "          names; time passes for real and a message box waits";
        if (name == "win32")
            help += "\nwin32     a real Win32 window; with the environment variable\n"
                    "          OSTREL_CONFIRM_MESSAGES_AFTER_MS=N each message box is\n"
                    "          confirmed after N ms, for unattended rehearsals";
    }
    return help;
}

struct PlayArguments {
    std::string backend;
    std::string file;
    bool systemLog{false};
};

int play(const PlayArguments& arguments, const CommonOptions& common, std::ostream& out, std::ostream& err) {
    PlayOptions options;
    options.backend = arguments.backend;
    options.pictureFolder = findAssetFolder(assetSearchFor(common.assets));
    // Never on standard output: that holds the state lines.
    options.reports = {&err, arguments.systemLog};
    const std::string& file = arguments.file;
    // Standard input has no folder of its own, so baseFolder keeps its default on this path.
    if (file == "-") {
        options.sourceName = "<stdin>";
        return runScenario(std::cin, out, err, options);
    }
    using std::filesystem::file_type;
    std::error_code ignored;
    // This overload reports through the error code instead of throwing. A path that does not exist
    // matches none of the types refused below and is reported when opening it fails.
    file_type type = std::filesystem::status(file, ignored).type();
    // On Linux a folder can be opened for reading and fails only at the first read, so it is
    // caught here, where the message can say what is wrong.
    if (type == file_type::directory) {
        err << "ostrel-check: " << file << " is a folder; give the scenario file inside it.\n";
        return kPlayerFailed;
    }
    // A pipe is a scenario written as it is played; a device such as /dev/zero never ends a line.
    if (type == file_type::character || type == file_type::block || type == file_type::socket) {
        err << "ostrel-check: " << file << " is not a file but a device or socket; give a scenario file"
            << " (or - for standard input).\n";
        return kPlayerFailed;
    }
    // Binary mode hands the bytes on unchanged; text mode on Windows would translate line ends and
    // stop at a Ctrl-Z.
    std::ifstream scenario(file, std::ios::binary);
    if (!scenario) {
        err << "ostrel-check: cannot read the scenario " << file << ": " << std::strerror(errno)
            << "\nCheck the file name and that the file is readable.\n";
        return kPlayerFailed;
    }
    options.sourceName = file;
    // For "tests/a.txt" this is "tests"; for a bare file name it is an empty path.
    options.baseFolder = std::filesystem::path(file).parent_path();
    return runScenario(scenario, out, err, options);
}

} // namespace

Subcommand addPlayCommand(CLI::App& app, const CommonOptions& common) {
    // Shared because the parser writes into these fields after this function has returned; the
    // callback's copy of the pointer keeps them alive.
    auto arguments = std::make_shared<PlayArguments>();
    std::vector<std::string> backends = knownBackends();
    // The first known backend is the default, so the list must not be empty: front() on an empty
    // vector is undefined.
    arguments->backend = backends.front();
    CLI::App* command = app.add_subcommand(
        "play", "Runs the scenario FILE against the component and prints one JSON line per \"state\" op");
    command->add_option("--backend", arguments->backend, backendHelp(backends))
        ->check(CLI::IsMember(backends))
        ->capture_default_str();
    command->add_option("FILE", arguments->file, "the scenario; - reads standard input")->required();
    command->add_flag("--syslog", arguments->systemLog,
                      "write the component's failure reports to the system log too, not only to\n"
                      "standard error");
    command->footer(scenarioFooter());
    // `common` is captured by reference and read only when the command runs, so it must outlive
    // the returned Subcommand.
    return {command, [arguments, &common](std::ostream& out, std::ostream& err) {
                return play(*arguments, common, out, err);
            }};
}

} // namespace player
