/*
 * Carries a host's calls to the one window that the library keeps. A call first obtains the
 * library, or fails, and then works through small steps under skipOnFailure, so that one failing
 * step does not keep the later ones from running. Calls by name and calls with arguments by
 * reference both end in the const-reference ShowMe and Werte, while construction and destruction
 * keep the library's count of live objects.
 */
#include "component/CCheck.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"
#include "window/CheckFormControls.h"

#include <utility>

namespace ostrel {

using platform::skipOnFailure;

CCheck::CCheck(LoadedLibrary& library) : m_library(library), m_alive(library.aliveToken()) {
    m_library.objectCreated();
}

// The token expires with the library; after that m_library refers to a destroyed object, so the
// count must not be touched.
CCheck::~CCheck() {
    if (!m_alive.expired()) m_library.objectReleased();
}

LoadedLibrary& CCheck::library() {
    if (m_alive.expired())
        throw platform::Failure(platform::kObjectVariableNotSet,
                                "This CCheck's LoadedLibrary was destroyed before it: keep the LoadedLibrary "
                                "alive until the last CCheck is gone.",
                                kKomponente);
    return m_library;
}

void CCheck::ShowMe(int16_t PosX, int16_t PosY, int16_t FNr, int16_t Maschine,
                    const std::string& MaschineStr) {
    // Fetched outside skipOnFailure, so that the failure for a destroyed library reaches the host.
    LoadedLibrary& Bibliothek = library();
    // Each step asks for the window itself: if creating it fails, that failure stays within the
    // step and the next one tries again.
    skipOnFailure([&] { Bibliothek.window().PfeilPosX = PosX; });
    skipOnFailure([&] { Bibliothek.window().PfeilPosY = PosY; });
    skipOnFailure([&] { Bibliothek.window().FehlerNr = FNr; });
    skipOnFailure([&] { Bibliothek.window().Maschine = Maschine; });
    skipOnFailure([&] { Bibliothek.window().MaschineStr = MaschineStr; });
    skipOnFailure([&] { Bibliothek.window().load(); });
    skipOnFailure([&] { Bibliothek.window().Timer_Timer(); });
}

void CCheck::Werte(int16_t PosX, int16_t PosY, int16_t FNr, int16_t Maschine,
                   const std::string& MaschineStr) {
    LoadedLibrary& Bibliothek = library();
    skipOnFailure([&] { Bibliothek.window().PfeilPosX = PosX; });
    skipOnFailure([&] { Bibliothek.window().PfeilPosY = PosY; });
    skipOnFailure([&] { Bibliothek.window().FehlerNr = FNr; });
    skipOnFailure([&] { Bibliothek.window().Maschine = Maschine; });
    skipOnFailure([&] { Bibliothek.window().MaschineStr = MaschineStr; });
    // The host may close the window while a picture message of the refresh waits: placing it
    // would open it again.
    bool Offen = false;
    uint64_t Ladungen = 0;
    skipOnFailure([&] {
        Offen = Bibliothek.window().isLoaded();
        Ladungen = Bibliothek.window().loadings();
    });
    skipOnFailure([&] { Bibliothek.window().Timer_Timer(); });
    skipOnFailure([&] {
        CheckForm& Fenster = Bibliothek.window();
        // Closed during the refresh means not loaded now, though it was open before or was loaded
        // in between. With Offen false and Ladungen 3, a refresh that opens the window (4) and
        // sees it closed again counts as closed; if the number is still 3, WertChange runs.
        bool Geschlossen = !Fenster.isLoaded() && (Offen || Fenster.loadings() != Ladungen);
        if (!Geschlossen) Fenster.WertChange();
    });
}

void CCheck::ShowMe(int16_t& PosX, int16_t& PosY, int16_t& FNr, int16_t& Maschine, std::string& MaschineStr) {
    // The casts make temporaries, which cannot bind to int16_t&, so the const-reference overload
    // is chosen. Passing the parameters as they are would call this same function without end.
    ShowMe(int16_t(PosX), int16_t(PosY), int16_t(FNr), int16_t(Maschine), std::as_const(MaschineStr));
}

void CCheck::Werte(int16_t& PosX, int16_t& PosY, int16_t& FNr, int16_t& Maschine, std::string& MaschineStr) {
    Werte(int16_t(PosX), int16_t(PosY), int16_t(FNr), int16_t(Maschine), std::as_const(MaschineStr));
}

void CCheck::CloseMe() {
    LoadedLibrary& Bibliothek = library();
    // A window that is not open stays closed: touching its timer or its visibility would open it,
    // start it up and show it again only to close it.
    skipOnFailure([&] {
        if (Bibliothek.window().isLoaded())
            Bibliothek.window().controlAs<platform::Timer>(kTimer.Name).setEnabled(false);
    });
    skipOnFailure([&] {
        if (Bibliothek.window().isLoaded()) Bibliothek.window().setVisible(false);
    });
    // A step of its own, so the window is unloaded even if stopping the timer or hiding it failed.
    skipOnFailure([&] { Bibliothek.window().unload(); });
}

platform::Variant CCheck::call(std::string_view name, std::span<platform::Variant* const> arguments) {
    bool Zeigen = platform::isSameName(name, kShowMe);
    if (Zeigen || platform::isSameName(name, kWerte)) {
        platform::expectArgumentCount(arguments, 5);
        // All five arguments are converted before the window is touched, so one that does not
        // convert leaves it unchanged.
        int16_t PosX = platform::toInteger(*arguments[0]);
        int16_t PosY = platform::toInteger(*arguments[1]);
        int16_t FNr = platform::toInteger(*arguments[2]);
        int16_t Maschine = platform::toInteger(*arguments[3]);
        std::string MaschineStr = platform::toText(*arguments[4]);
        if (Zeigen)
            ShowMe(PosX, PosY, FNr, Maschine, std::as_const(MaschineStr));
        else
            Werte(PosX, PosY, FNr, Maschine, std::as_const(MaschineStr));
        return {};
    }
    if (platform::isSameName(name, kCloseMe)) {
        platform::expectArgumentCount(arguments, 0);
        CloseMe();
        return {};
    }
    platform::raise(platform::kNotSupported);
}

void registerCCheck(platform::ComponentRegistry& registry, LoadedLibrary& library) {
    // Each creation makes a new CCheck, but all of them share the library captured by reference.
    registry.add(kCCheckProgId, [&library] { return std::make_shared<CCheck>(library); });
}

} // namespace ostrel
