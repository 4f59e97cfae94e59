#include "window/CheckForm.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"
#include "window/CheckFormControls.h"
#include "window/Laufmerker.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

using platform::skipOnFailure;

namespace {

// "Standard\OstrelHeader\OstrelHeader_Check_1_1280.gif": the on (1) or off (0) lamp at a
// resolution, in one allocation.
std::string LampenBild(bool Gesetzt, const std::string& AufloesungStr) {
    using namespace std::string_view_literals;
    constexpr std::string_view Anfang = "Standard\\OstrelHeader\\OstrelHeader_Check_"sv;
    std::string Bild;
    Bild.reserve(Anfang.size() + 2 + AufloesungStr.size() + 4);
    return Bild.append(Anfang).append(Gesetzt ? "1_"sv : "0_"sv).append(AufloesungStr).append(".gif"sv);
}

} // namespace

void CheckForm::Timer_Timer() {
    // A tick or a host call that arrives while a picture message waits for the operator does not
    // start a second refresh inside the first.
    if (AuffrischungLaeuft) return;
    Laufmerker Laeuft(AuffrischungLaeuft);
    // The sixteen lamps share two picture files: each file is looked at once per refresh. The round
    // opens with the refresh's first picture, so a refresh in which no bit changed opens none.
    std::optional<platform::PictureRound> Bildrunde;

    // The window opens before anything is compared: a window opened again starts up again and
    // wants every lamp, and a start-up in the middle of the columns would leave the lamps done so
    // far without a picture.
    skipOnFailure([&] { load(); });
    // A picture message lets the host act while it waits; a window it closed (or closed and opened
    // anew) has other lamps, or none, and this refresh stops.
    const uint64_t Fenster = loadings();

    int16_t StatusWort = 0;
    skipOnFailure([&] {
        StatusWort = platform::toInteger(m_global.Variablen().read(Statusnamen.Aktuell(MaschineStr)));
    });
    if (SpalteFaellig(StatusWort, AltAktuell) &&
        !SpalteAuffrischen(kAktuell, StatusWort, AltAktuell, Fenster, Bildrunde))
        return;
    AltAktuell = StatusWort;

    // A failed trigger read gives 0 like a failed current-state read: repeating the current word
    // would show causes that never triggered the stop.
    StatusWort = 0;
    skipOnFailure([&] {
        StatusWort = platform::toInteger(m_global.Variablen().read(Statusnamen.Ausloeser(MaschineStr)));
    });
    if (SpalteFaellig(StatusWort, AltAusloeser) &&
        !SpalteAuffrischen(kAusloeser, StatusWort, AltAusloeser, Fenster, Bildrunde))
        return;
    AltAusloeser = StatusWort;

    Aktualisiert = true;
}

bool CheckForm::SpalteAuffrischen(const Steuerelement& Spalte, int16_t StatusWort, int16_t AltWort,
                                  uint64_t Fenster, std::optional<platform::PictureRound>& Bildrunde) {
    for (int16_t i = 0; i < Spalte.Anzahl; ++i) {
        int16_t Maske = static_cast<int16_t>(1 << i);
        bool Gesetzt = (StatusWort & Maske) == Maske;
        if ((StatusWort & Maske) == (AltWort & Maske) && Aktualisiert) continue;
        bool FensterSteht = true;
        skipOnFailure([&] {
            if (!Bildrunde) Bildrunde.emplace(m_global.host().pictures());
            platform::Image& Lampe = controlAs<platform::Image>(Spalte.Name, i);
            platform::PictureRef Bild = m_global.LadeBild(LampenBild(Gesetzt, m_global.AufloesungStr));
            FensterSteht = isLoaded() && loadings() == Fenster;
            if (FensterSteht) Lampe.setPicture(std::move(Bild));
        });
        if (!FensterSteht) return false;
    }
    return true;
}

} // namespace ostrel
