#pragma once
// A scenario line as text, before it becomes JSON: read with a bounded length, parsed with a
// bounded nesting, and quoted short when a message names what it refuses.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace player {

// No scenario line comes near this; a file that is no scenario (a device, a picture) must not
// fill the memory before its first line ends.
inline constexpr std::size_t kLongestLine = 64 * 1024;
// A scenario value nests three deep at most ({"op":"call","args":[{"empty":true}]}).
inline constexpr int kDeepestNesting = 64;

enum class LineRead { Line, End, TooLong };

// Reads up to the next '\n', which is taken off. TooLong once the line passes kLongestLine; the
// rest of it stays unread.
LineRead readScenarioLine(std::istream& in, std::string& line);

// The line as JSON; a ScenarioError when it is not valid JSON (naming the column, in characters,
// where the JSON went wrong) or nests deeper than kDeepestNesting (checked while parsing, so that
// no deep value is ever built).
nlohmann::json parseScenarioLine(const std::string& text);

// The text itself when it is short, else its first few characters and "...".
std::string shortQuote(std::string_view text);

} // namespace player
