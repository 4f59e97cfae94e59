#include "ostrel-check/CommandLine.h"

#include "ostrel-check/BackendChoice.h"
#ifdef OSTREL_HAVE_CAIRO
#include "ostrel-check/DemoCommand.h"
#endif
#include "ostrel-check/ScenarioPlayer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>

namespace player {

namespace {

constexpr int kUsage = 2;

int usageError(std::ostream& err, const std::string& reason) {
    err << "ostrel-check: " << reason << "\nRun 'ostrel-check --help' for the commands and their options.\n";
    return kUsage;
}

int play(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    PlayOptions options;
    std::string file;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--backend") {
            if (i + 1 == arguments.size())
                return usageError(err, "--backend needs a name: headless or linux");
            options.backend = arguments[++i];
        } else if (argument.rfind("--backend=", 0) == 0) {
            options.backend = argument.substr(10);
        } else if (argument == "--help" || argument == "-h") {
            out << helpText();
            return 0;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return usageError(err, "play does not know the option '" + argument + "'");
        } else if (file.empty()) {
            file = argument;
        } else {
            return usageError(err, "play takes one scenario file, got '" + file + "' and '" + argument + "'");
        }
    }
    if (file.empty()) return usageError(err, "play needs a scenario file (or - for standard input)");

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

int notYetAvailable(const std::string& command, std::ostream& err) {
    err << "ostrel-check: '" << command << "' is not available yet in this build.\n"
        << "Use 'ostrel-check play FILE' to rehearse a scenario on the headless backend.\n";
    return kPlayerFailed;
}

} // namespace

std::string helpText() {
    return R"(ostrel-check: rehearse the stop-diagnosis window of OstrelHeader_Check without the machine.

Usage:
  ostrel-check play [--backend headless|linux] FILE
  ostrel-check snapshot [--resolution 800|1024|1280] [--lang de|en|ar] [--aktuell WORD]
                       [--ausloeser WORD] --out FILE.png
  ostrel-check demo [--resolution 800|1024|1280] [--lang de|en|ar] [--seconds N]
                    [--headless] [--out DIR]
  ostrel-check help | --help

Commands:
  play      Runs the scenario FILE (- reads standard input) against the component and prints one
            JSON line per "state" op on standard output.
            --backend headless  no screen, virtual time, real picture files (the default)
            --backend linux     a real X11 window on DISPLAY; time passes for real and a
                                message box waits for the operator
            --backend win32     (ostrel-check.exe) a real Win32 window; with the environment
                                variable OSTREL_CONFIRM_MESSAGES_AFTER_MS=N each message box
                                is confirmed after N ms, for unattended rehearsals
            A scenario is UTF-8 text with one JSON object a line; blank lines and lines starting
            with # are skipped. Ops: screen, set, unset, lang, pictures, fail, heal, new, call,
            tick, advance, mouse, resize, state, snapshot. The host starts with 15 twips per pixel,
            no language texts (the labels show their German defaults), the shipped lamp pictures,
            and the object "main". A "lang" op replaces all language texts. Relative paths
            ("pictures", "snapshot") are taken from the scenario file's folder.
            Exit status: 0 every line ran; 2 a malformed line (the message names FILE:LINE and
            nothing after it runs) or an op this build cannot carry out; 1 the player could not
            run (file not readable, backend not available).
  snapshot  Writes a PNG picture of the window as a panel of that resolution and language shows
            it for the two status words (current state and trigger, machine prefix "2").
            Needs no X server.
  demo      The demo host: a packaging line whose stations stop one after another on both
            sides and heights of the screen; a simulated controller publishes the status
            words and the host calls ShowMe, Werte and CloseMe as the panel does.
            --resolution  the panel's width in pixels (default 1280)
            --lang        de, en or ar; ar also sets the right-to-left switch (default de)
            --seconds     how long to play (default 28, one round of four stops)
            --headless    draw PNG frames of the whole screen (host and window) instead of
                          opening windows; the default when there is no DISPLAY
            --out         the folder for the frames (default out/demo)
  help      Shows this text.
)";
}

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) return usageError(err, "no command given");
    const std::string& command = arguments[0];
    if (command == "help" || command == "--help" || command == "-h") {
        out << helpText();
        return 0;
    }
    if (command == "play") return play(arguments, out, err);
#ifdef OSTREL_HAVE_CAIRO
    if (command == "demo") return runDemo(arguments, out, err);
    if (command == "snapshot") return runSnapshot(arguments, out, err);
#endif
    if (command == "snapshot" || command == "demo") return notYetAvailable(command, err);
    return usageError(err, "unknown command '" + command + "'");
}

} // namespace player
