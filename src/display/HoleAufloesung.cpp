/*
 * Works out the scale factors of the display from the resolution the host's variable gives and the
 * one the design was made for. Each step reports its own failure and the next goes on with the
 * values then in place.
 */
#include "display/MGlobal.h"

#include "platform/runtime/Conversions.h"

namespace ostrel {

void MGlobal::HoleAufloesung(int16_t DesignAufloesung) {
    platform::ReportAndContinue Schritt = Berichte("HoleAufloesung");
    int16_t DesignHoehe = VertikalePixel(DesignAufloesung);

    Schritt([&] { Aufloesung = platform::toInteger(Variablen().read(kAufloesungVariable)); });
    // Also catches a value left by a failed read. With a DesignAufloesung of 1280, 1920 and 640
    // both become 1280, while 1024 stays and gives a FaktorX of 0.8.
    if (Aufloesung > DesignAufloesung || Aufloesung < 800) Aufloesung = DesignAufloesung;
    Schritt([&] { AufloesungStr = platform::decimalText(Aufloesung); });
    Schritt([&] { TwipPixX = m_host.backend().screenTwipsPerPixelX(); });
    Schritt([&] { TwipPixY = m_host.backend().screenTwipsPerPixelY(); });
    Schritt([&] { FaktorX = platform::toSingle(platform::checkedDivide(Aufloesung, DesignAufloesung)); });
    Schritt([&] {
        int16_t Hoehe = VertikalePixel(Aufloesung);
        if (Hoehe != 0) {
            FaktorY = platform::toSingle(platform::checkedDivide(Hoehe, DesignHoehe));
            FaktorYGesetzt = true;
        } else if (!FaktorYGesetzt) {
            // Left at 0, the window would be zero pixels high.
            FaktorY = FaktorX;
            FaktorYGesetzt = true;
        }
    });
    Schritt([&] { Arabisch = platform::toBoolean(Variablen().read(kArabischVariable)); });
}

} // namespace ostrel
