#pragma once
// The ostrel-check command line: play, snapshot, demo and help.

#include <iosfwd>
#include <string>
#include <vector>

namespace player {

// Runs the command the arguments (without the program name) give; returns the exit status.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The text of `ostrel-check --help`.
std::string helpText();

} // namespace player
