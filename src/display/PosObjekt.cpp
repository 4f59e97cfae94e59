#include "display/MGlobal.h"

#include "platform/runtime/Conversions.h"

#include <cctype>

namespace ostrel {

namespace {

// Turns a null control into a raised failure that the enclosing step reports, instead of a null
// dereference.
platform::Control& Vorhanden(platform::Control* Objekt) {
    if (!Objekt) platform::raise(platform::kObjectVariableNotSet);
    return *Objekt;
}

std::shared_ptr<platform::Dispatchable> SchriftVon(platform::Control* Objekt) {
    platform::Variant Schrift = Vorhanden(Objekt).getProperty("Font");
    if (Schrift.type() != platform::VariantType::Object || !Schrift.asObject())
        platform::raise(platform::kObjectVariableNotSet);
    return Schrift.asObject();
}

double SchriftGroesseVon(platform::Control* Objekt) {
    return platform::toDouble(SchriftVon(Objekt)->getProperty("Size"));
}

std::string GrossGeschrieben(std::string Text) {
    // toupper is undefined for negative values other than EOF, so each char has to pass through
    // unsigned char first.
    for (char& Zeichen : Text)
        Zeichen = static_cast<char>(std::toupper(static_cast<unsigned char>(Zeichen)));
    return Text;
}

// The correction a rescaled value is divided by: the screen's own twips per pixel. The window's
// size is design twips times the factor at every density, so its controls must be too; dividing by
// the square of the density over the design's made them 1.25 times the window at 12 twips per
// pixel. A design screen without a density is still no usable design.
float Raster(float TwipPix, int16_t DesignTwipPix) {
    if (DesignTwipPix == 0) platform::raise(platform::kDivisionByZero);
    return TwipPix;
}

// Design value times factor, divided by the correction, cut down to whole screen pixels, in twips.
double Umgerechnet(double Wert, float Faktor, float Korrektur, float TwipPix) {
    // With Faktor 1.28, Korrektur 15 and TwipPix 15, a Wert of 1000 gives 1280 / 15 = 85.33, cut
    // to 85 pixels, hence 1275 twips.
    double Pixel = platform::wholePartDown(
        platform::checkedDivide(platform::checkedProduct(Wert, Faktor), static_cast<double>(Korrektur)));
    return platform::checkedProduct(Pixel, TwipPix);
}

} // namespace

void MGlobal::PosObjekt(platform::Control*& Objekt, float Hoehe, float Links, float Oben, float Breite,
                        int16_t MitSchrift, int16_t MinSchrift, int16_t DesignAufloesung,
                        int16_t DesignTwipPixX, int16_t DesignTwipPixY, int16_t AusrichtungFest) {
    platform::ReportAndContinue Schritt = Berichte("PosObjekt");
    float KorrX = 0;
    float KorrY = 0;
    int16_t SchriftGroesse = 0;
    bool Skalieren = Aufloesung != DesignAufloesung;

    Schritt([&] { KorrX = Raster(TwipPixX, DesignTwipPixX); });
    Schritt([&] { KorrY = Raster(TwipPixY, DesignTwipPixY); });

    if (MitSchrift == -1) {
        Schritt([&] { SchriftGroesse = platform::toInteger(SchriftGroesseVon(Objekt)); });
        if (Skalieren) {
            Schritt([&] {
                SchriftGroesse = platform::toInteger(
                    platform::wholePartDown(platform::checkedProduct(FaktorY, SchriftGroesseVon(Objekt))));
            });
            if (SchriftGroesse < MinSchrift) SchriftGroesse = MinSchrift;
        }
        bool IstKitLabel = true; // a class test that fails counts as a KitLabel
        Schritt([&] { IstKitLabel = GrossGeschrieben(Vorhanden(Objekt).className()) == "KITLABEL"; });
        if (IstKitLabel) {
            Schritt([&] {
                Vorhanden(Objekt).setProperty("FontClass", "LSU" + platform::decimalText(SchriftGroesse));
            });
            if (AusrichtungFest == 0 && Arabisch) {
                bool Verschieben = true; // an alignment that cannot be read counts as 0, 1 or 2
                Schritt([&] {
                    int16_t Ausrichtung = platform::toInteger(Vorhanden(Objekt).getProperty("Alignment"));
                    Verschieben = Ausrichtung >= 0 && Ausrichtung <= 2;
                });
                if (Verschieben) {
                    Schritt([&] {
                        int16_t Ausrichtung = platform::toInteger(Vorhanden(Objekt).getProperty("Alignment"));
                        Vorhanden(Objekt).setProperty("Alignment", static_cast<int16_t>(Ausrichtung + 3));
                    });
                }
            }
        } else {
            Schritt([&] { SchriftVon(Objekt)->setProperty("Size", SchriftGroesse); });
        }
    }

    // Height, Left, Top, Width in this order: a given value is set, a 0 rescales the control's own.
    auto Geometrie = [&](const char* Eigenschaft, float Gegeben, float Faktor, float Korrektur,
                         float TwipPix) {
        Schritt([&] {
            platform::Control& O = Vorhanden(Objekt);
            if (Gegeben != 0)
                O.setProperty(Eigenschaft, Gegeben);
            else if (Skalieren)
                O.setProperty(Eigenschaft, Umgerechnet(platform::toDouble(O.getProperty(Eigenschaft)), Faktor,
                                                       Korrektur, TwipPix));
        });
    };
    Geometrie("Height", Hoehe, FaktorY, KorrY, TwipPixY);
    Geometrie("Left", Links, FaktorX, KorrX, TwipPixX);
    Geometrie("Top", Oben, FaktorY, KorrY, TwipPixY);
    Geometrie("Width", Breite, FaktorX, KorrX, TwipPixX);
    Objekt = nullptr;
}

} // namespace ostrel
