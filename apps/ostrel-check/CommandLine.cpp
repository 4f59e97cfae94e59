/*
 * Sets up a CLI11 parser for one run, hangs the commands on it, parses the arguments and turns the
 * outcome into an exit status. Each registration returns a Subcommand that pairs a CLI11 command
 * with a closure; parsing only fills option variables, and the closure of the command found in the
 * arguments does the work afterwards. The parser and the common options live in runCommandLine
 * while closures such as those of help and demo refer to them, so the list of commands must not
 * outlive that call.
 */
#include "ostrel-check/CommandLine.h"

#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/ScenarioPlayer.h"
#include "ostrel-check/Subcommand.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <ostream>
#include <string>

namespace player {

namespace {

// The footer below and the header promise this number, so a change has to reach all three.
constexpr int kUsage = 2;

constexpr const char* kAbout =
    "ostrel-check: rehearse the stop-diagnosis window of OstrelHeader_Check without the machine.";

constexpr const char* kFooter =
    R"(Run 'ostrel-check COMMAND --help' for a command's options; the scenarios that play runs
are described in /usr/share/doc/ostrel-header-check-doc/scenario-format.md
(package ostrel-header-check-doc, with the other documents and examples).
The assets (lamp pictures and language files) are the folder given with --assets, else the one
the environment variable OSTREL_ASSETS names, else the one beside the program: named by the file
ostrel-check.assets in a build, <prefix>/share/ostrel-header-check when installed.
Exit status: 0 the command ran; 1 the program could not run (a file not readable, no assets,
a backend not available); 2 a usage error or a malformed scenario.)";

Subcommand addHelpCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand("help", "Shows this text, or with COMMAND that command's help");
    // On the heap because the parser fills it after this function has returned; the closure shares
    // ownership and reads it when it runs.
    auto named = std::make_shared<std::string>();
    command->add_option("COMMAND", *named, "the command whose help to show");
    return {command, [&app, named](std::ostream& out, std::ostream& err) {
                if (named->empty() || *named == "help") {
                    // The program's help, not that of the command "help" the parser chose.
                    out << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
                    return 0;
                }
                // The empty filter matters: it yields every registered command, while
                // get_subcommands() without an argument yields only those found in the arguments.
                for (const CLI::App* known : app.get_subcommands({})) {
                    if (known->get_name() == *named) {
                        // The program's name is passed as prefix so that the usage line shows the
                        // whole call, for example "ostrel-check demo".
                        out << known->help(app.get_name());
                        return 0;
                    }
                }
                err << "ostrel-check help: '" << *named
                    << "' is not a command.\nRun 'ostrel-check --help' for the commands and their options.\n";
                return kUsage;
            }};
}

// The order of registration is also the order in which the message about a mistyped command lists
// the names.
std::vector<Subcommand> addCommands(CLI::App& app, const CommonOptions& common) {
    std::vector<Subcommand> commands;
    commands.push_back(addPlayCommand(app, common));
    commands.push_back(addSnapshotCommand(app, common));
    commands.push_back(addDemoCommand(app, common));
    commands.push_back(addPlcSimCommand(app, common));
    commands.push_back(addPlcCheckCommand(app, common));
    commands.push_back(addJournalCommand(app, common));
    commands.push_back(addHelpCommand(app));
    return commands;
}

// The command the parser had reached, for the hint where its options are described.
std::string reachedCommand(const CLI::App& app) {
    // Empty when parsing stopped before a command was recognised; the hint then points to the
    // program's own help.
    auto reached = app.get_subcommands();
    return reached.empty() ? "ostrel-check" : "ostrel-check " + reached.front()->get_name();
}

// Rewords a parse failure and names the help that fits. For "ostrel-check demp" no command was
// reached and "demp" is left over, so the reason becomes "'demp' is not a command" with the list
// of names; for a bad option after "demo" the parser's reason stays and the hint is "ostrel-check
// demo --help".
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
    // Written during the parse and read by the closures later, so it has to exist before the
    // commands are added.
    CommonOptions common;
    app.add_option("--assets", common.assets, "the folder with the lamp pictures and language files")
        ->type_name("DIR");
    // --assets may also follow the command's name.
    app.fallthrough();
    // Exactly one command is required, so a call without one already fails in parse.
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
        // A missing asset folder is reported here for all commands alike; other exceptions pass on
        // to the caller.
        try {
            return chosen.run(out, err);
        } catch (const AssetsMissing& missing) {
            err << "ostrel-check: " << missing.what() << "\n";
            return kPlayerFailed;
        }
    }
    // A fallback: require_subcommand(1) makes the parser reject a call without a command before
    // this point.
    return usageError(app, CLI::RequiredError("a command"), err);
}

} // namespace player
