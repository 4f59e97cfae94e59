#pragma once
// Plays a scenario: one JSON object a line, run in order, one state line printed per "state" op.

#include "ostrel-check/PlayerHost.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace player {

// Exit statuses of a run.
inline constexpr int kPlayed = 0;
inline constexpr int kPlayerFailed = 1;
inline constexpr int kMalformed = 2;

struct PlayOptions {
    // Names the scenario in messages ("FILE:LINE: reason").
    std::string sourceName{"scenario"};
    std::string backend{"headless"};
    // Relative paths in the scenario ("pictures", "snapshot") are taken from here.
    std::filesystem::path baseFolder;
    // The picture folder behind the file-name service until a "pictures" op changes it; the
    // command line takes it from the assets folder it found.
    std::string pictureFolder;
    // Where the kit's failure reports go besides its list (nowhere unless the command says).
    platform::ReportSinks reports;
};

// The ops a scenario line may name, in the order the documentation describes them.
std::vector<std::string> scenarioOps();

// Runs every line of `scenario`; state lines go to `out`, messages to `err`. Stops at the first
// malformed line (kMalformed) and when the player itself cannot go on (kPlayerFailed).
int runScenario(std::istream& scenario, std::ostream& out, std::ostream& err,
                const PlayOptions& options = {});

} // namespace player
