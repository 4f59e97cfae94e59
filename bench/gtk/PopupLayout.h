#pragma once
// What the peers draw, and where, as the component lays its window out at 1280 for an arrow at
// (400, 300): the window's place, the panel inside a grey ring of 3 pixels at the left and top and
// 4 at the right and bottom, its texts and the lamps' places in it, and the lamp files.

#include <array>
#include <string>

namespace popuplayout {

constexpr int kLeft = 713;
constexpr int kTop = 557;
constexpr int kWidth = 567;
constexpr int kHeight = 359;
constexpr int kRows = 8;

constexpr int kPanelWidth = 554;
constexpr int kPanelHeight = 346;
constexpr int kCauseLeft = 2;
constexpr int kCauseWidth = 280;
constexpr int kRowTop = 53;
constexpr int kRowHeight = 35;
constexpr std::array<int, 2> kColumnLeft{282, 416};
constexpr int kColumnWidth = 134;
constexpr std::array<int, 2> kLampLeft{331, 465};

constexpr const char* kHeading = "Stoppdiagnose";
constexpr std::array<const char*, 2> kColumns{"Aktuell", "Auslöser"};
constexpr std::array<const char*, kRows> kCauses{
    "Stop bei Einrichten", "Endstellung",      "Positionierter Schnellhalt",
    "Schnellhalt",         "Sicherheitskreis", "Not-Aus-Kreis",
    "Watchdog-Fehler",     "IO-Fehler"};

inline std::string lampFile(bool on) {
    return std::string("Standard/OstrelHeader/OstrelHeader_Check_") + (on ? "1" : "0") + "_1280.gif";
}

} // namespace popuplayout
