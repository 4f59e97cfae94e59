#include "window/CheckForm.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"
#include "window/CheckFormControls.h"

namespace ostrel {

using platform::checkedDifference;
using platform::checkedProduct;
using platform::checkedSum;
using platform::skipOnFailure;
using platform::toInteger;
using platform::toSingle;

namespace {

// A band limit in the screen's twips: at another density the fixed twips of the design would run
// off the screen (13740 twips are 1145 pixels of a 1024-pixel screen at 12 twips per pixel).
int16_t Bandgrenze(float DesignTwips, float FaktorY, float TwipPixY) {
    return toInteger(checkedProduct(checkedProduct(DesignTwips, FaktorY), TwipPixY / double{kDesignTwipPix}));
}

// Keeps a window of size `Groesse` on a screen of size `Bildschirm`: its far edge first, so one
// larger than the screen shows its start.
int16_t AufDemBildschirm(int16_t Stelle, double Groesse, double Bildschirm) {
    double Platz = Bildschirm - Groesse;
    if (Stelle > Platz) Stelle = toInteger(Platz);
    if (Stelle < 0) Stelle = 0;
    return Stelle;
}

} // namespace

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

    skipOnFailure([&] { BandOben = Bandgrenze(2240.0f, G.FaktorY, G.TwipPixY); });
    skipOnFailure([&] { BandUnten = Bandgrenze(13740.0f, G.FaktorY, G.TwipPixY); });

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

    skipOnFailure([&] { AufDemBildschirmHalten(NeuLeft, NeuTop, Breite); });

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

void CheckForm::AufDemBildschirmHalten(int16_t& NeuLeft, int16_t& NeuTop, double Breite) const {
    const MGlobal& G = m_global;
    double Hoehe =
        checkedProduct(checkedProduct(double{VertikalePixel(kDesignAufloesung)}, G.FaktorY), G.TwipPixY);
    NeuLeft = AufDemBildschirm(NeuLeft, checkedProduct(FormBreite, G.FaktorX), Breite);
    NeuTop = AufDemBildschirm(NeuTop, checkedProduct(FormHoehe, G.FaktorY), Hoehe);
}

} // namespace ostrel
