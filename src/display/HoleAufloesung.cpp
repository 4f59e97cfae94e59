#include "display/MGlobal.h"

#include "platform/runtime/Conversions.h"

namespace ostrel {

namespace {
// Vertical pixels of a horizontal resolution; 0 for one outside the table.
int16_t VertikalePixel(int16_t Horizontal) {
    switch (Horizontal) {
    case 800:
        return 600;
    case 1024:
        return 768;
    case 1280:
        return 1024;
    default:
        return 0;
    }
}
} // namespace

void MGlobal::HoleAufloesung(int16_t DesignAufloesung) {
    platform::ReportAndContinue Schritt = Berichte("HoleAufloesung");
    int16_t DesignHoehe = VertikalePixel(DesignAufloesung);

    Schritt([&] { Aufloesung = platform::toInteger(Variablen().read("parameter<.aufloesung>")); });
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
    Schritt([&] { Arabisch = platform::toBoolean(Variablen().read("Ch-1.param_client<.arabisch>")); });
}

} // namespace ostrel
