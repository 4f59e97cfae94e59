#pragma once
// The window and its controls under the names a host reaches them by. Creation makes the controls
// in the order of the table; a rehearsal accepts exactly these names.

#include <array>
#include <cstdint>

namespace ostrel {

// The screen the layout is designed for: 1280 pixels across at 15 twips per pixel.
inline constexpr int16_t kDesignAufloesung = 1280;
inline constexpr int16_t kDesignTwipPix = 15;

enum class Steuerelementart { Fenster, Bildfeld, Zeitgeber, Beschriftung, Lampe, Variablenserver };

struct Steuerelement {
    const char* Name;
    int16_t Anzahl; // elements of a control array, (0) to (Anzahl - 1); 0 for a single control
    Steuerelementart Art;

    constexpr bool IstFeld() const { return Anzahl > 0; }
};

inline constexpr Steuerelement kFenster{"CheckForm", 0, Steuerelementart::Fenster};
inline constexpr Steuerelement kPicBox{"PicBox", 0, Steuerelementart::Bildfeld};
inline constexpr Steuerelement kTimer{"Timer", 0, Steuerelementart::Zeitgeber};
inline constexpr Steuerelement kUeberschrift{"Überschrift", 0, Steuerelementart::Beschriftung};
inline constexpr Steuerelement kBeschriftung{"Beschriftung", 2, Steuerelementart::Beschriftung};
inline constexpr Steuerelement kBeschriftungFehler{"BeschriftungFehler", 8, Steuerelementart::Beschriftung};
inline constexpr Steuerelement kAktuell{"Aktuell", 8, Steuerelementart::Lampe};
inline constexpr Steuerelement kAusloeser{"Ausloeser", 8, Steuerelementart::Lampe};
inline constexpr Steuerelement kLineGroup{"LineGroup", 0, Steuerelementart::Variablenserver};

// The window first, then its controls in the order creation makes them.
inline constexpr std::array<Steuerelement, 9> kCheckFormNamen{
    kFenster, kPicBox,    kTimer,     kUeberschrift, kBeschriftung, kBeschriftungFehler,
    kAktuell, kAusloeser, kLineGroup,
};

} // namespace ostrel
