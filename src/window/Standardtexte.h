#pragma once
// The labels' built-in German texts: what a label shows whose key the kit's language has no text for.

#include "platform/toolkit/Control.h"
#include "window/CheckFormControls.h"

#include <array>
#include <cstdint>

namespace ostrel {

struct Standardtext {
    const char* Name;
    int16_t Index;
    const char* Text;
};

inline constexpr std::array<Standardtext, 11> kStandardtexte{{
    {kUeberschrift.Name, platform::Control::kNoIndex, "Stoppdiagnose"},
    {kBeschriftung.Name, 0, "Aktuell"},
    {kBeschriftung.Name, 1, "Auslöser"},
    {kBeschriftungFehler.Name, 0, "Stop bei Einrichten"},
    {kBeschriftungFehler.Name, 1, "Endstellung"},
    {kBeschriftungFehler.Name, 2, "Positionierter Schnellhalt"},
    {kBeschriftungFehler.Name, 3, "Schnellhalt"},
    {kBeschriftungFehler.Name, 4, "Sicherheitskreis"},
    {kBeschriftungFehler.Name, 5, "Not-Aus-Kreis"},
    {kBeschriftungFehler.Name, 6, "Watchdog-Fehler"},
    {kBeschriftungFehler.Name, 7, "IO-Fehler"},
}};

} // namespace ostrel
