#include "window/CheckForm.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"

namespace ostrel {

using platform::checkedDifference;
using platform::checkedProduct;
using platform::checkedSum;
using platform::skipOnFailure;
using platform::toInteger;
using platform::toSingle;

void CheckForm::WertChange() {
    // Opened again, the window starts up again and the scale state may change with it: the
    // placement is worked out only after that.
    skipOnFailure([&] { load(); });
    const MGlobal& G = m_global;
    int16_t NeuLeft = 0;
    int16_t NeuTop = 0;
    int16_t BandOben = 0;
    int16_t BandUnten = 0;
    double Breite = G.Aufloesung * static_cast<double>(G.TwipPixX);

    bool LinkerRand = true; // a fault in the side test puts the window against the left edge
    skipOnFailure([&] {
        float RaumLinks = toSingle(checkedProduct(PfeilPosX, G.TwipPixX));
        float RaumRechts = toSingle(checkedDifference(
            Breite, checkedSum(checkedProduct(PfeilPosX, G.TwipPixX), checkedProduct(1350.0f, G.FaktorX))));
        LinkerRand = RaumLinks > RaumRechts;
    });
    if (LinkerRand)
        NeuLeft = 0;
    else
        skipOnFailure(
            [&] { NeuLeft = toInteger(checkedDifference(Breite, checkedProduct(FormBreite, G.FaktorX))); });

    skipOnFailure([&] { BandOben = toInteger(checkedProduct(2240.0f, G.FaktorY)); });
    skipOnFailure([&] { BandUnten = toInteger(checkedProduct(13740.0f, G.FaktorY)); });

    bool Oben = true; // a fault in the side test puts the window against the top of the band
    skipOnFailure([&] {
        float RaumOben = toSingle(checkedDifference(checkedProduct(PfeilPosY, G.TwipPixY), BandOben));
        float RaumUnten =
            toSingle(checkedSum(checkedDifference(BandUnten, checkedProduct(PfeilPosY, G.TwipPixY)),
                                checkedProduct(1350.0f, G.FaktorY)));
        Oben = RaumOben > RaumUnten;
    });
    if (Oben)
        NeuTop = BandOben;
    else
        skipOnFailure(
            [&] { NeuTop = toInteger(checkedDifference(BandUnten, checkedProduct(FormHoehe, G.FaktorY))); });

    bool SchonDort = false; // a fault in the move test moves the window
    skipOnFailure([&] {
        bool LinksGleich = left() == NeuLeft;
        bool LetzteGleich = LetztLeft == NeuLeft && LetztTop == NeuTop;
        SchonDort = LinksGleich && LetzteGleich && top() == NeuTop;
    });
    if (SchonDort) return;

    skipOnFailure([&] { setLeft(NeuLeft); });
    skipOnFailure([&] { setTop(NeuTop); });
    LetztLeft = NeuLeft;
    LetztTop = NeuTop;
    ++Platzierungen;
}

} // namespace ostrel
