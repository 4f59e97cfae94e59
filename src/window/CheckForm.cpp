/*
 * Creates the window's controls at their design places and ties their events to the form's
 * handlers. The constructor connects what belongs to the form itself: its own mouse events and the
 * language subscription. createControls() adds the panel first, then the timer, labels and lamps
 * that it contains. Presses and moves over the form, panel, labels and lamps end in the same two
 * handlers, timer ticks in Timer_Timer().
 */
#include "window/CheckForm.h"

#include "platform/controls/KitVarServer.h"
#include "window/CheckFormControls.h"

#include <array>
#include <string>

namespace ostrel {

namespace {

struct BeschriftungsEntwurf {
    const char* Name;
    int16_t Index;
    platform::KitLabel::Design Entwurf;
};

constexpr uint32_t kFensterGrau = 0x00808080;
constexpr uint32_t kPanelGrau = 0x00C0C0C0;
constexpr uint32_t kWeiss = 0x00FFFFFF;
constexpr uint32_t kSchwarz = 0x00000000;

// The rows of the stop causes and their lamps, in design twips.
constexpr float kZeilenHoehe = 525;
// Row 0 starts at 795, where the column headings end (450 + 345); row 7 starts at 4470 and ends at
// 4995, within the panel's 5220.
float ZeileOben(int16_t Zeile) {
    return 795.0f + kZeilenHoehe * Zeile;
}

platform::KitLabel::Design Beschriftung(float Left, float Top, float Width, float Height, std::string TextKey,
                                        float FontSize, int16_t Alignment, uint32_t ForeColor) {
    return {Left, Top, Width, Height, std::move(TextKey), FontSize, Alignment, ForeColor, kPanelGrau};
}

} // namespace

CheckForm::CheckForm(MGlobal& global) : Form(global.host().backend(), kFenster.Name), m_global(global) {
    mouse.onMouseDown = [this](int16_t B, int16_t S, float X, float Y) { Maus_Druck(B, S, X, Y); };
    mouse.onMouseMove = [this](int16_t B, int16_t S, float X, float Y) { Maus_Bewegung(B, S, X, Y); };
    Sprachfolge = global.host().language().subscribe(
        [this](const platform::LanguageDatabase& Sprache) { Sprachwechsel(Sprache); });
}

void CheckForm::createControls() {
    // Outer 8505 x 5385 twips: an inside area of 8415 x 5295 within a fixed 45-twip frame.
    setDesignGeometry(1050, 1050, 8505, 5385, kBorderFixedDialog);
    setBackColor(kFensterGrau); // only the rim around the panel shows it
    auto Druck = [this](int16_t B, int16_t S, float X, float Y) { Maus_Druck(B, S, X, Y); };
    auto Bewegung = [this](int16_t B, int16_t S, float X, float Y) { Maus_Bewegung(B, S, X, Y); };
    // The panel and its controls cover nearly the whole form, so each takes the form's two
    // handlers; otherwise a drag could start only on the rim.
    auto Maus = [&](platform::Control& Teil) {
        Teil.mouse.onMouseDown = Druck;
        Teil.mouse.onMouseMove = Bewegung;
    };

    auto& PicBox = add(std::make_unique<platform::PictureBox>(kPicBox.Name, kPanelGrau), nullptr);
    // In the inside area of 8415 x 5295 this leaves a rim of 30 twips at the left and top and 45
    // at the right and bottom.
    PicBox.setLeft(30);
    PicBox.setTop(30);
    PicBox.setWidth(8340);
    PicBox.setHeight(5220);
    Maus(PicBox);

    // A new timer is disabled: no tick arrives until it is enabled.
    auto& Zeitgeber = add(std::make_unique<platform::Timer>(kTimer.Name, 500), &PicBox);
    Zeitgeber.onTick = [this] { Timer_Timer(); };

    const platform::LanguageDatabase& Sprache = m_global.host().language();
    // The heading is wider than the panel, which clips it. The column headings adjoin: 4230 + 2010
    // = 6240.
    const std::array<BeschriftungsEntwurf, 3> Ueberschriften{{
        {kUeberschrift.Name, platform::Control::kNoIndex,
         Beschriftung(30, 30, 12480, 420, "@PLCStatus.20", 18.0f, 1, kWeiss)},
        {kBeschriftung.Name, 0, Beschriftung(4230, 450, 2010, 345, "@PLCStatus.21", 14.25f, 7, kSchwarz)},
        {kBeschriftung.Name, 1, Beschriftung(6240, 450, 2010, 345, "@PLCStatus.22", 14.25f, 7, kSchwarz)},
    }};
    for (const BeschriftungsEntwurf& B : Ueberschriften)
        Maus(add(std::make_unique<platform::KitLabel>(B.Name, B.Index, B.Entwurf, Sprache), &PicBox));
    // One row per stop cause: its text beside its two lamps, texts @PLCStatus.30 to .37.
    for (int16_t i = 0; i < kBeschriftungFehler.Anzahl; ++i) {
        // Appended, not "literal" + temporary: GCC 12 for i686 warns of an overlap there that is none.
        std::string Text = "@PLCStatus.";
        Text += std::to_string(30 + i);
        Maus(add(std::make_unique<platform::KitLabel>(
                     kBeschriftungFehler.Name, i,
                     Beschriftung(30, ZeileOben(i), 4200, kZeilenHoehe, Text, 14.25f, 1, kSchwarz), Sprache),
                 &PicBox));
    }

    struct Lampenspalte {
        Steuerelement Spalte;
        float Links;
    };
    // Both lamp columns start 735 twips right of their heading's left edge, which nearly centres a
    // 525-twip lamp in 2010.
    for (const auto& [Spalte, Links] : {Lampenspalte{kAktuell, 4965.0f}, Lampenspalte{kAusloeser, 6975.0f}}) {
        for (int16_t i = 0; i < Spalte.Anzahl; ++i) {
            auto& Lampe = add(std::make_unique<platform::Image>(Spalte.Name, i), &PicBox);
            Lampe.setLeft(Links);
            Lampe.setTop(ZeileOben(i));
            // This size holds until a picture is assigned, which gives the lamp its own size.
            Lampe.setWidth(kZeilenHoehe);
            Lampe.setHeight(kZeilenHoehe);
            Maus(Lampe);
        }
    }

    add(std::make_unique<platform::KitVarServer>(kLineGroup.Name, "Ch-1.int_linie<.li_neu_g>", 450.0f),
        nullptr);
}

} // namespace ostrel
