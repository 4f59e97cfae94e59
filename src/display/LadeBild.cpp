#include "display/MGlobal.h"

#include "platform/runtime/ErrorModes.h"

namespace ostrel {

platform::PictureRef MGlobal::LadeBild(const std::string& BildName) {
    platform::PictureRef Ergebnis;
    bool Geladen =
        platform::skipOnFailure([&] { Ergebnis = m_host.pictures().load(Dateinamen().fullName(BildName)); });
    if (!Geladen) {
        // The operator sees the full name the host resolved, not the relative one.
        platform::skipOnFailure([&] {
            std::string VollerName = Dateinamen().fullName(BildName);
            m_host.backend().messageBox("Picture '" + VollerName + "' can not be loaded !");
        });
    }
    return Ergebnis;
}

} // namespace ostrel
