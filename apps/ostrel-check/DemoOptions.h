#pragma once
// Options shared by the demo and the snapshot command: the panel and its language.

#include <cstdint>
#include <string>
#include <vector>

namespace player {

struct PanelOptions {
    int resolution{1280};
    std::string language{"de"}; // de, en or ar (ar also sets the right-to-left switch)
};

// Reads "--resolution N" and "--lang L" at arguments[i]; returns false when the argument is neither.
// Throws std::invalid_argument with a message that says what is accepted.
bool readPanelOption(const std::vector<std::string>& arguments, size_t& i, PanelOptions& options);

// The number after an option, checked to lie within [low, high].
long numberAfter(const std::vector<std::string>& arguments, size_t& i, long low, long high);

// The vertical pixels that belong to a panel's width.
int panelHeight(int resolution);

} // namespace player
