#pragma once
// `ostrel-check demo`: the main job. A host screen with a packaging line plays machine stops and
// calls the component as the panel does; on a display in real windows, otherwise as PNG frames.

#include <iosfwd>
#include <string>
#include <vector>

namespace player {

int runDemo(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// `ostrel-check snapshot`: one PNG picture of the window for a panel and a pair of status words.
int runSnapshot(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace player
