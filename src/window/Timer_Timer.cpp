#include "window/CheckForm.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"
#include "window/Laufmerker.h"

#include <string_view>

namespace ostrel {

using platform::skipOnFailure;

namespace {

// "Ch1." + MaschineStr + "_T_status<.m" + MaschineStr + Ende, built afresh into a buffer that keeps
// its capacity: a steady refresh allocates nothing.
const std::string& StatusVariable(std::string& Name, const std::string& MaschineStr, std::string_view Ende) {
    using namespace std::string_view_literals;
    Name.assign("Ch1."sv).append(MaschineStr).append("_T_status<.m"sv).append(MaschineStr);
    return Name.append(Ende);
}

constexpr std::string_view kAktuellEnde = "_st_check_aktuell>";
constexpr std::string_view kAusloeserEnde = "_st_check_ausloeser>";

} // namespace

void CheckForm::Timer_Timer() {
    // A tick or a host call that arrives while a picture message waits for the operator does not
    // start a second refresh inside the first.
    if (AuffrischungLaeuft) return;
    Laufmerker Laeuft(AuffrischungLaeuft);
    // The sixteen lamps share two picture files: each file is looked at once per refresh.
    platform::PictureRound Bildrunde(m_global.host().backend());

    // The window opens before anything is compared: a window opened again starts up again and
    // wants every lamp, and a start-up in the middle of the columns would leave the lamps done so
    // far without a picture.
    skipOnFailure([&] { load(); });

    int16_t StatusWort = 0;
    skipOnFailure([&] {
        StatusWort = platform::toInteger(
            m_global.Variablen().read(StatusVariable(VariablenName, MaschineStr, kAktuellEnde)));
    });
    SpalteAuffrischen("Aktuell", StatusWort, AltAktuell);
    AltAktuell = StatusWort;

    // A failed trigger read gives 0 like a failed current-state read: repeating the current word
    // would show causes that never triggered the stop.
    StatusWort = 0;
    skipOnFailure([&] {
        StatusWort = platform::toInteger(
            m_global.Variablen().read(StatusVariable(VariablenName, MaschineStr, kAusloeserEnde)));
    });
    SpalteAuffrischen("Ausloeser", StatusWort, AltAusloeser);
    AltAusloeser = StatusWort;

    Aktualisiert = true;
}

void CheckForm::SpalteAuffrischen(const char* Spalte, int16_t StatusWort, int16_t AltWort) {
    if (Aktualisiert && ((StatusWort ^ AltWort) & 0xFF) == 0) return; // no lamp of the column is due
    for (int16_t i = 0; i < 8; ++i) {
        int16_t Maske = static_cast<int16_t>(1 << i);
        bool Gesetzt = (StatusWort & Maske) == Maske;
        if ((StatusWort & Maske) == (AltWort & Maske) && Aktualisiert) continue;
        skipOnFailure([&] {
            platform::Image& Lampe = controlAs<platform::Image>(Spalte, i);
            std::string Bild = std::string("Standard\\OstrelHeader\\OstrelHeader_Check_") +
                               (Gesetzt ? "1_" : "0_") + m_global.AufloesungStr + ".gif";
            Lampe.setPicture(m_global.LadeBild(Bild));
        });
    }
}

} // namespace ostrel
