#include "window/CheckForm.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"
#include "window/CheckFormControls.h"
#include "window/Laufmerker.h"
#include "window/Standardtexte.h"

#include <array>

namespace ostrel {

using platform::skipOnFailure;

namespace {

constexpr int16_t kMinSchrift = 8;

float Einfach(double Wert) {
    return platform::toSingle(Wert);
}

} // namespace

void CheckForm::Form_Initialize() {
    Anlauf();
    // Set only after the first start-up is through, so Form_Load can tell a later load from the
    // one that start-up causes.
    Initialisiert = true;
}

void CheckForm::Form_Load() {
    skipOnFailure([&] { controlAs<platform::Timer>(kTimer.Name).setEnabled(true); });
    // A window loaded again after CloseMe opens as it was first opened, and its next lamp refresh
    // gives every lamp its picture.
    if (Initialisiert && !ImAnlauf) {
        Aktualisiert = false;
        Anlauf();
    }
}

// Undoes a size change by setting the scaled design size again, with the same arithmetic as Anlauf
// so that both arrive at the same value. With FaktorX at 0.8 the design width of 8505 becomes
// 6804.
void CheckForm::Form_Resize() {
    skipOnFailure(
        [&] { setHeight(Einfach(static_cast<float>(FormHoehe) * static_cast<double>(m_global.FaktorY))); });
    skipOnFailure(
        [&] { setWidth(Einfach(static_cast<float>(FormBreite) * static_cast<double>(m_global.FaktorX))); });
}

void CheckForm::Anlauf() {
    Laufmerker Laeuft(ImAnlauf);
    MGlobal& G = m_global;

    skipOnFailure([&] { G.HoleAufloesung(kDesignAufloesung); });
    FormHoehe = 5385;
    FormBreite = 8505;
    // The first touch of the window: it loads here, so both fixed-size fields are already set
    // when the first resize notification arrives.
    skipOnFailure(
        [&] { setHeight(Einfach(static_cast<float>(FormHoehe) * static_cast<double>(G.FaktorY))); });
    skipOnFailure(
        [&] { setWidth(Einfach(static_cast<float>(FormBreite) * static_cast<double>(G.FaktorX))); });
    LetztLeft = -1;
    LetztTop = -1;
    skipOnFailure([&] { setBorderStyle(kBorderFixedDialog); });

    skipOnFailure([&] {
        double H = height();
        double W = width();
        // At the design resolution the panel sits 3 pixels in and is 13 smaller; elsewhere 2 and 11.
        double Rand = G.Aufloesung == kDesignAufloesung ? 3.0 : 2.0;
        double TPX = G.TwipPixX;
        double TPY = G.TwipPixY;
        float Hoehe =
            Einfach(platform::checkedDifference(platform::checkedDifference(H, 2 * Rand * TPY), 7 * TPY));
        float Links = Einfach(Rand * TPX);
        float Oben = Einfach(Rand * TPY);
        float Breite =
            Einfach(platform::checkedDifference(platform::checkedDifference(W, 2 * Rand * TPX), 7 * TPX));
        platform::Control* Objekt = &control(kPicBox.Name);
        G.PosObjekt(Objekt, Hoehe, Links, Oben, Breite, 0, kMinSchrift, kDesignAufloesung, kDesignTwipPix,
                    kDesignTwipPix, 0);
    });

    auto Platziere = [&](const char* Name, int16_t Index, float Oben, int16_t MitSchrift) {
        skipOnFailure([&] {
            platform::Control* Objekt = &control(Name, Index);
            G.PosObjekt(Objekt, 0, 0, Oben, 0, MitSchrift, kMinSchrift, kDesignAufloesung, kDesignTwipPix,
                        kDesignTwipPix, 0);
        });
    };
    Platziere(kUeberschrift.Name, platform::Control::kNoIndex, 0, -1);
    Platziere(kBeschriftung.Name, 0, 0, -1);
    Platziere(kBeschriftung.Name, 1, 0, -1);
    for (int16_t i = 0; i <= 1; ++i) {
        Platziere(kBeschriftungFehler.Name, i, 0, -1);
        Platziere(kAktuell.Name, i, 0, 0);
        Platziere(kAusloeser.Name, i, 0, 0);
    }
    for (int16_t i = 2; i < kBeschriftungFehler.Anzahl; ++i) {
        // Rows 2 to 7 follow row 0 at the pitch rows 0 and 1 have on this screen.
        skipOnFailure([&] {
            double Oben0 = control(kBeschriftungFehler.Name, 0).top();
            double Oben1 = control(kBeschriftungFehler.Name, 1).top();
            float T = Einfach(
                platform::checkedSum(platform::checkedProduct(Oben1 - Oben0, static_cast<float>(i)), Oben0));
            platform::Control* Objekt = &control(kBeschriftungFehler.Name, i);
            G.PosObjekt(Objekt, 0, 0, T, 0, -1, kMinSchrift, kDesignAufloesung, kDesignTwipPix,
                        kDesignTwipPix, 0);
        });
        Platziere(kAktuell.Name, i, 0, 0);
        Platziere(kAusloeser.Name, i, 0, 0);
    }

    for (const Standardtext& S : kStandardtexte) {
        bool Ersetzen = true; // a text that cannot be read gets its default
        skipOnFailure([&] {
            std::string Text = platform::toText(
                control(S.Name, S.Index).getProperty(platform::KitLabel::kCaptionDispatchId));
            Ersetzen = Text.empty() || Text.front() == '@';
        });
        if (Ersetzen)
            skipOnFailure([&] {
                control(S.Name, S.Index)
                    .setProperty(platform::KitLabel::kCaptionDispatchId, platform::Variant(S.Text));
            });
    }

    skipOnFailure([&] { WertChange(); });

    skipOnFailure([&] {
        intptr_t Handle = hWnd();
        double Links = left();
        double Oben = top();
        int32_t Y = platform::toLong(platform::checkedDivide(Oben, G.TwipPixY));
        int32_t X = platform::toLong(platform::checkedDivide(Links, G.TwipPixX));
        // Moved to where it stands and asked for 0 x 0: the synchronous resize restores the fixed size.
        setWindowPos(Handle, platform::placement::kTopmost, X, Y, 0, 0,
                     platform::placement::kShowWindow | platform::placement::kNoActivate);
    });
}

} // namespace ostrel
