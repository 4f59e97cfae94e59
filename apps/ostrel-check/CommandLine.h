#pragma once
// The ostrel-check command line: play, snapshot, demo and help, each with its own --help, and --version.

#include <iosfwd>
#include <string>
#include <vector>

namespace player {

// Runs the command the arguments (without the program name) give; returns the exit status:
// 0 it ran, 1 the program could not run, 2 a usage error (or a malformed scenario).
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace player
