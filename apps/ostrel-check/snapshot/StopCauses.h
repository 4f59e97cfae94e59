#pragma once
// The stop causes the window names beside bits 0..7 of a status word.

#include <string>
#include <vector>

namespace player {

// The window's own texts, bit 0 first, read from a fresh window with no language texts; no file
// is needed.
std::vector<std::string> stopCauses();

} // namespace player
