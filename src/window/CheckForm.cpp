#include "window/CheckForm.h"

#include "platform/kit/KitVarServer.h"

#include <array>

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

platform::KitLabel::Design Beschriftung(float Left, float Top, float Width, float Height, const char* TextKey,
                                        float FontSize, int16_t Alignment, uint32_t ForeColor) {
    return {Left, Top, Width, Height, TextKey, FontSize, Alignment, ForeColor, kPanelGrau};
}

} // namespace

CheckForm::CheckForm(MGlobal& global) : Form(global.host().backend(), "CheckForm"), m_global(global) {
    mouse.onMouseDown = [this](int16_t B, int16_t S, float X, float Y) { Maus_Druck(B, S, X, Y); };
    mouse.onMouseMove = [this](int16_t B, int16_t S, float X, float Y) { Maus_Bewegung(B, S, X, Y); };
}

void CheckForm::createControls() {
    // Outer 8505 x 5385 twips: an inside area of 8415 x 5295 within a fixed 45-twip frame.
    setDesignGeometry(1050, 1050, 8505, 5385, kBorderFixedDialog);
    setBackColor(kFensterGrau); // only the rim around the panel shows it
    auto Druck = [this](int16_t B, int16_t S, float X, float Y) { Maus_Druck(B, S, X, Y); };
    auto Bewegung = [this](int16_t B, int16_t S, float X, float Y) { Maus_Bewegung(B, S, X, Y); };
    auto Maus = [&](platform::Control& Steuerelement) {
        Steuerelement.mouse.onMouseDown = Druck;
        Steuerelement.mouse.onMouseMove = Bewegung;
    };

    auto& PicBox = add(std::make_unique<platform::PictureBox>("PicBox", kPanelGrau), nullptr);
    PicBox.setLeft(30);
    PicBox.setTop(30);
    PicBox.setWidth(8340);
    PicBox.setHeight(5220);
    Maus(PicBox);

    auto& Zeitgeber = add(std::make_unique<platform::Timer>("Timer", 500), &PicBox);
    Zeitgeber.onTick = [this] { Timer_Timer(); };

    const platform::LanguageDatabase& Sprache = m_global.host().language();
    const std::array<BeschriftungsEntwurf, 11> Beschriftungen{{
        {"Überschrift", platform::Control::kNoIndex,
         Beschriftung(30, 30, 12480, 420, "@PLCStatus.20", 18.0f, 1, kWeiss)},
        {"Beschriftung", 0, Beschriftung(4230, 450, 2010, 345, "@PLCStatus.21", 14.25f, 7, kSchwarz)},
        {"Beschriftung", 1, Beschriftung(6240, 450, 2010, 345, "@PLCStatus.22", 14.25f, 7, kSchwarz)},
        {"BeschriftungFehler", 0, Beschriftung(30, 795, 4200, 525, "@PLCStatus.30", 14.25f, 1, kSchwarz)},
        {"BeschriftungFehler", 1, Beschriftung(30, 1320, 4200, 525, "@PLCStatus.31", 14.25f, 1, kSchwarz)},
        {"BeschriftungFehler", 2, Beschriftung(30, 1845, 4200, 525, "@PLCStatus.32", 14.25f, 1, kSchwarz)},
        {"BeschriftungFehler", 3, Beschriftung(30, 2370, 4200, 525, "@PLCStatus.33", 14.25f, 1, kSchwarz)},
        {"BeschriftungFehler", 4, Beschriftung(30, 2895, 4200, 525, "@PLCStatus.34", 14.25f, 1, kSchwarz)},
        {"BeschriftungFehler", 5, Beschriftung(30, 3420, 4200, 525, "@PLCStatus.35", 14.25f, 1, kSchwarz)},
        {"BeschriftungFehler", 6, Beschriftung(30, 3945, 4200, 525, "@PLCStatus.36", 14.25f, 1, kSchwarz)},
        {"BeschriftungFehler", 7, Beschriftung(30, 4470, 4200, 525, "@PLCStatus.37", 14.25f, 1, kSchwarz)},
    }};
    for (const BeschriftungsEntwurf& B : Beschriftungen)
        Maus(add(std::make_unique<platform::KitLabel>(B.Name, B.Index, B.Entwurf, Sprache), &PicBox));

    for (const char* Spalte : {"Aktuell", "Ausloeser"}) {
        float Links = std::string_view(Spalte) == "Aktuell" ? 4965.0f : 6975.0f;
        for (int16_t i = 0; i < 8; ++i) {
            auto& Lampe = add(std::make_unique<platform::Image>(Spalte, i), &PicBox);
            Lampe.setLeft(Links);
            Lampe.setTop(795.0f + 525.0f * i);
            Lampe.setWidth(525);
            Lampe.setHeight(525);
            Maus(Lampe);
        }
    }

    add(std::make_unique<platform::KitVarServer>("LineGroup", "Ch-1.int_linie<.li_neu_g>", 450.0f), nullptr);
}

} // namespace ostrel
