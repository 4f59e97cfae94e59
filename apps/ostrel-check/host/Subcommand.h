#pragma once
// One command of ostrel-check: CLI11 reads its options into what `run` holds, and `run` does the work
// once the whole command line has been read. Each command has one function that adds it.

#include <functional>
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace player {

// What the program takes before or after any command.
struct CommonOptions {
    std::string assets; // --assets DIR, empty when not given
};

struct Subcommand {
    CLI::App* command{nullptr};
    // Returns the exit status; AssetsMissing may pass through (the program cannot run).
    std::function<int(std::ostream& out, std::ostream& err)> run;
};

// The commands, each added by its part: play (player), snapshot, demo, plc-sim, plc-check, journal. A build
// without a part adds the command from missing/, which says so when it is run.
Subcommand addPlayCommand(CLI::App& app, const CommonOptions& common);
Subcommand addSnapshotCommand(CLI::App& app, const CommonOptions& common);
Subcommand addDemoCommand(CLI::App& app, const CommonOptions& common);
Subcommand addPlcSimCommand(CLI::App& app, const CommonOptions& common);
Subcommand addPlcCheckCommand(CLI::App& app, const CommonOptions& common);
Subcommand addJournalCommand(CLI::App& app, const CommonOptions& common);

} // namespace player
