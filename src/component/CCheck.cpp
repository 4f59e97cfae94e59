#include "component/CCheck.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"
#include "window/CheckFormControls.h"

namespace ostrel {

using platform::skipOnFailure;

CCheck::CCheck(LoadedLibrary& library) : m_library(library) {
    m_library.objectCreated();
}

CCheck::~CCheck() {
    m_library.objectReleased();
}

void CCheck::ShowMe(int16_t& PosX, int16_t& PosY, int16_t& FNr, int16_t& Maschine, std::string& MaschineStr) {
    skipOnFailure([&] { m_library.window().PfeilPosX = PosX; });
    skipOnFailure([&] { m_library.window().PfeilPosY = PosY; });
    skipOnFailure([&] { m_library.window().FehlerNr = FNr; });
    skipOnFailure([&] { m_library.window().Maschine = Maschine; });
    skipOnFailure([&] { m_library.window().MaschineStr = MaschineStr; });
    skipOnFailure([&] { m_library.window().load(); });
    skipOnFailure([&] { m_library.window().Timer_Timer(); });
}

void CCheck::Werte(int16_t& PosX, int16_t& PosY, int16_t& FNr, int16_t& Maschine, std::string& MaschineStr) {
    skipOnFailure([&] { m_library.window().PfeilPosX = PosX; });
    skipOnFailure([&] { m_library.window().PfeilPosY = PosY; });
    skipOnFailure([&] { m_library.window().FehlerNr = FNr; });
    skipOnFailure([&] { m_library.window().Maschine = Maschine; });
    skipOnFailure([&] { m_library.window().MaschineStr = MaschineStr; });
    // The host may close the window while a picture message of the refresh waits: placing it
    // would open it again.
    bool Offen = false;
    uint64_t Ladungen = 0;
    skipOnFailure([&] {
        Offen = m_library.window().isLoaded();
        Ladungen = m_library.window().loadings();
    });
    skipOnFailure([&] { m_library.window().Timer_Timer(); });
    skipOnFailure([&] {
        CheckForm& Fenster = m_library.window();
        bool Geschlossen = !Fenster.isLoaded() && (Offen || Fenster.loadings() != Ladungen);
        if (!Geschlossen) Fenster.WertChange();
    });
}

void CCheck::CloseMe() {
    // A window that is not open stays closed: touching its timer or its visibility would open it,
    // start it up and show it again only to close it.
    skipOnFailure([&] {
        if (m_library.window().isLoaded())
            m_library.window().controlAs<platform::Timer>(kTimer.Name).setEnabled(false);
    });
    skipOnFailure([&] {
        if (m_library.window().isLoaded()) m_library.window().setVisible(false);
    });
    skipOnFailure([&] { m_library.window().unload(); });
}

platform::Variant CCheck::call(std::string_view name, std::span<platform::Variant* const> arguments) {
    bool Zeigen = platform::isSameName(name, kShowMe);
    if (Zeigen || platform::isSameName(name, kWerte)) {
        platform::expectArgumentCount(arguments, 5);
        int16_t PosX = platform::toInteger(*arguments[0]);
        int16_t PosY = platform::toInteger(*arguments[1]);
        int16_t FNr = platform::toInteger(*arguments[2]);
        int16_t Maschine = platform::toInteger(*arguments[3]);
        std::string MaschineStr = platform::toText(*arguments[4]);
        if (Zeigen)
            ShowMe(PosX, PosY, FNr, Maschine, MaschineStr);
        else
            Werte(PosX, PosY, FNr, Maschine, MaschineStr);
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
    registry.add(kCCheckProgId, [&library] { return std::make_shared<CCheck>(library); });
}

} // namespace ostrel
