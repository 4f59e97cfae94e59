#pragma once
// `ostrel-check journal FILE [--since T] [--until T] [--png FILE] [--csv FILE]`: downtime by cause
// from a stop journal, as a table, a Pareto chart and one CSV row per stop.

#include "ostrel-check/Subcommand.h"

namespace player {

Subcommand addJournalCommand(CLI::App& app, const CommonOptions& common);

} // namespace player
