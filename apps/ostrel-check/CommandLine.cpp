#include "ostrel-check/CommandLine.h"

#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/BackendChoice.h"
#include "ostrel-check/ScenarioPlayer.h"
#include "ostrel-check/Subcommand.h"
#ifdef OSTREL_HAVE_CAIRO
#include "ostrel-check/DemoCommand.h"
#include "ostrel-check/JournalCommand.h"
#include "ostrel-check/PlcSimCommand.h"
#endif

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

constexpr int kUsage = 2;

constexpr const char* kAbout =
    "ostrel-check: rehearse the stop-diagnosis window of OstrelHeader_Check without the machine.";

constexpr const char* kFooter =
    R"(Run 'ostrel-check COMMAND --help' for a command's options; the scenarios that play runs
are described in docs/scenario-format.md.
The assets (lamp pictures and language files) are the folder given with --assets, else the one
the environment variable OSTREL_ASSETS names, else the one beside the program: named by the file
ostrel-check.assets in a build, <prefix>/share/ostrel-header-check when installed.
Exit status: 0 the command ran; 1 the program could not run (a file not readable, no assets,
a backend not available); 2 a usage error or a malformed scenario.)";

constexpr const char* kScenarioFooter =
    R"(A scenario is UTF-8 text with one JSON object a line; blank lines and lines starting with #
are skipped. Ops: screen, set, unset, lang, pictures, fail, heal, new, call, tick, advance,
mouse, resize, state, snapshot; every op and field is described in docs/scenario-format.md.
The host starts with 15 twips per pixel, no language texts (the labels show their German
defaults), the shipped lamp pictures, and the object "main". A "lang" op replaces all language
texts. Relative paths ("pictures", "snapshot", a "lang" file) are taken from the scenario
file's folder.
Exit status: 0 every line ran; 2 a malformed line (the message names FILE:LINE and nothing
after it runs) or an op this build cannot carry out; 1 the player could not run (file not
readable, backend not available).)";

std::string backendHelp(const std::vector<std::string>& backends) {
    std::string help = "where the window is shown:";
    for (const std::string& name : backends) {
        if (name == "headless") help += "\nheadless  no screen, virtual time, real picture files";
        if (name == "linux")
            help += "\nlinux     a real X11 window on DISPLAY; time passes for real\n"
                    "          and a message box waits for the operator";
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
    if (file == "-") {
        options.sourceName = "<stdin>";
        return runScenario(std::cin, out, err, options);
    }
    using std::filesystem::file_type;
    std::error_code ignored;
    file_type type = std::filesystem::status(file, ignored).type();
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
    std::ifstream scenario(file, std::ios::binary);
    if (!scenario) {
        err << "ostrel-check: cannot read the scenario " << file << ": " << std::strerror(errno)
            << "\nCheck the file name and that the file is readable.\n";
        return kPlayerFailed;
    }
    options.sourceName = file;
    options.baseFolder = std::filesystem::path(file).parent_path();
    return runScenario(scenario, out, err, options);
}

Subcommand addPlayCommand(CLI::App& app, const CommonOptions& common) {
    auto arguments = std::make_shared<PlayArguments>();
    std::vector<std::string> backends = knownBackends();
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
    command->footer(kScenarioFooter);
    return {command, [arguments, &common](std::ostream& out, std::ostream& err) {
                return play(*arguments, common, out, err);
            }};
}

#ifndef OSTREL_HAVE_CAIRO
// A command this build has not: it takes any arguments and says so.
Subcommand addUnavailableCommand(CLI::App& app, const std::string& name, const std::string& description) {
    CLI::App* command = app.add_subcommand(name, description + " (not in this build)");
    command->allow_extras();
    return {command, [name](std::ostream&, std::ostream& err) {
                err << "ostrel-check: '" << name << "' is not available in this build.\n"
                    << "Use 'ostrel-check play FILE' to rehearse a scenario.\n";
                return kPlayerFailed;
            }};
}
#endif

Subcommand addHelpCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand("help", "Shows this text");
    return {command, [&app](std::ostream& out, std::ostream&) {
                // The program's help, not that of the command "help" the parser chose.
                out << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
                return 0;
            }};
}

std::vector<Subcommand> addCommands(CLI::App& app, const CommonOptions& common) {
    std::vector<Subcommand> commands;
    commands.push_back(addPlayCommand(app, common));
#ifdef OSTREL_HAVE_CAIRO
    commands.push_back(addSnapshotCommand(app, common));
    commands.push_back(addDemoCommand(app, common));
    commands.push_back(addPlcSimCommand(app, common));
    commands.push_back(addJournalCommand(app, common));
#else
    commands.push_back(addUnavailableCommand(app, "snapshot", "Writes a PNG picture of the window"));
    commands.push_back(
        addUnavailableCommand(app, "demo", "The demo host: a packaging line whose stations stop"));
    commands.push_back(addUnavailableCommand(app, "plc-sim", "The demo line's simulated controller"));
#endif
    commands.push_back(addHelpCommand(app));
    return commands;
}

// The command the parser had reached, for the hint where its options are described.
std::string reachedCommand(const CLI::App& app) {
    auto reached = app.get_subcommands();
    return reached.empty() ? "ostrel-check" : "ostrel-check " + reached.front()->get_name();
}

int usageError(const CLI::App& app, const CLI::ParseError& wrong, std::ostream& err) {
    std::string command = reachedCommand(app);
    std::string reason = wrong.what();
    // The parser reports a mistyped command as a missing one.
    std::vector<std::string> left = app.remaining();
    if (command == "ostrel-check" && !left.empty()) {
        reason = "'" + left.front() + "' is not a command; the commands are:";
        for (const CLI::App* known : app.get_subcommands({}))
            reason += " " + known->get_name();
    }
    err << command << ": " << reason << "\nRun '" << command << " --help' for "
        << (command == "ostrel-check" ? "the commands and their options" : "its options") << ".\n";
    return kUsage;
}

} // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CLI::App app(kAbout, "ostrel-check");
    app.set_version_flag("--version", std::string("ostrel-check ") + OSTREL_VERSION);
    CommonOptions common;
    app.add_option("--assets", common.assets, "the folder with the lamp pictures and language files")
        ->type_name("DIR");
    // --assets may also follow the command's name.
    app.fallthrough();
    app.require_subcommand(1);
    std::vector<Subcommand> commands = addCommands(app, common);
    // After the commands, which would take it over as their own.
    app.footer(kFooter);

    // CLI11 reads the arguments from the back.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& stop) {
        // Help and version end the parse as well, with status 0.
        if (stop.get_exit_code() == 0) return app.exit(stop, out, err);
        return usageError(app, stop, err);
    }
    for (const Subcommand& chosen : commands) {
        if (!chosen.command->parsed()) continue;
        try {
            return chosen.run(out, err);
        } catch (const AssetsMissing& missing) {
            err << "ostrel-check: " << missing.what() << "\n";
            return kPlayerFailed;
        }
    }
    return usageError(app, CLI::RequiredError("a command"), err);
}

} // namespace player
