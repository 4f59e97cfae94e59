#include "window/CheckForm.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"

namespace ostrel {

using platform::skipOnFailure;

namespace {

std::string StatusVariable(const std::string& MaschineStr, const char* Spalte) {
    return "Ch1." + MaschineStr + "_T_status<.m" + MaschineStr + "_st_check_" + Spalte + ">";
}

} // namespace

void CheckForm::Timer_Timer() {
    // A tick or a host call that arrives while a picture message waits for the operator does not
    // start a second refresh inside the first.
    if (AuffrischungLaeuft) return;
    AuffrischungLaeuft = true;

    int16_t StatusWort = 0;
    skipOnFailure([&] { StatusWort = platform::toInteger(m_global.Variablen().read(StatusVariable(MaschineStr, "aktuell"))); });
    SpalteAuffrischen("Aktuell", StatusWort, AltAktuell);
    AltAktuell = StatusWort;

    // A failed trigger read gives 0 like a failed current-state read: repeating the current word
    // would show causes that never triggered the stop.
    StatusWort = 0;
    skipOnFailure(
        [&] { StatusWort = platform::toInteger(m_global.Variablen().read(StatusVariable(MaschineStr, "ausloeser"))); });
    SpalteAuffrischen("Ausloeser", StatusWort, AltAusloeser);
    AltAusloeser = StatusWort;

    Aktualisiert = true;
    AuffrischungLaeuft = false;
}

void CheckForm::SpalteAuffrischen(const char* Spalte, int16_t StatusWort, int16_t AltWort) {
    for (int16_t i = 0; i < 8; ++i) {
        int16_t Maske = static_cast<int16_t>(1 << i);
        bool Gesetzt = (StatusWort & Maske) == Maske;
        if ((StatusWort & Maske) == (AltWort & Maske) && Aktualisiert) continue;
        skipOnFailure([&] {
            platform::Image& Lampe = controlAs<platform::Image>(Spalte, i);
            std::string Bild = std::string("Standard\\OstrelHeader\\OstrelHeader_Check_") + (Gesetzt ? "1_" : "0_") +
                               m_global.AufloesungStr + ".gif";
            Lampe.setPicture(m_global.LadeBild(Bild));
        });
    }
}

} // namespace ostrel
