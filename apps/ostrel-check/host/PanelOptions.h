#pragma once
// Options shared by the demo and the snapshot command: the panel, its language and its status words.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace player {

// The languages of the panel, in the order a switch goes through them.
inline constexpr std::array<const char*, 3> kPanelLanguages{"de", "en", "ar"};

struct PanelOptions {
    int resolution{1280};
    std::string language{"de"}; // de, en or ar (ar also sets the right-to-left switch)
    std::string assets;         // the folder with the lamp pictures and the language files
};

// --resolution and --lang, their choices checked by the parser.
void addPanelOptions(CLI::App& command, PanelOptions& panel);

// An option that takes a 16-bit status word in decimal or in hex.
void addStatusWordOption(CLI::App& command, const std::string& name, int16_t& word, const std::string& what);

// A status word: decimal -32768..32767, or its bit pattern in hex up to FFFF (0x0C, &H0C) as the
// platform's hex literals read, so &H8000 is -32768.
std::optional<int16_t> statusWordFrom(std::string_view text);

// The vertical pixels that belong to a panel's width.
int panelHeight(int resolution);

} // namespace player
