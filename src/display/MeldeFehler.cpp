#include "display/MGlobal.h"

#include "platform/runtime/ErrorModes.h"

#include <array>

namespace ostrel {

void MGlobal::MeldeFehler(double Nummer, const std::string& Beschreibung, const std::string& Quelle,
                          const std::string& Prozedur) {
    // A report that cannot be delivered is dropped: the reporting procedure must go on with its
    // next step, and the counter stays, so the next report creates the service anew.
    platform::skipOnFailure([&] {
        bool ErsteMeldung = false;
        if (FehlerZaehler == 0) {
            m_fehlermeldung = m_host.registry().create(platform::progid::kErrorMessages);
            ErsteMeldung = true;
        }
        std::array<platform::Variant, 5> Argumente{platform::Variant(Nummer), platform::Variant(Beschreibung),
                                                   platform::Variant(Quelle), platform::Variant(Prozedur),
                                                   platform::Variant(ErsteMeldung)};
        platform::callByName(*m_fehlermeldung, "ErrMessage", Argumente);
        // The report is delivered: at 32767 the counter stays there instead of failing.
        if (FehlerZaehler < 32767) ++FehlerZaehler;
    });
}

} // namespace ostrel
