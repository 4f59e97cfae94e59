#pragma once
// `ostrel-check demo`: the main job. A host screen with a packaging line plays machine stops and
// calls the component as the panel does; on a display in real windows, otherwise as PNG frames.
// `ostrel-check snapshot`: one PNG picture of the window for a panel and a pair of status words.

#include "ostrel-check/Subcommand.h"

namespace player {

Subcommand addDemoCommand(CLI::App& app, const CommonOptions& common);
Subcommand addSnapshotCommand(CLI::App& app, const CommonOptions& common);

} // namespace player
