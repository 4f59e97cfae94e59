#pragma once
/// @file
/// The module of shared helpers: the display scale state, the placement and font scaling of one
/// control, picture loading and the reporting of failures to the host. One instance stands for
/// the loaded library.

#include "platform/runtime/ErrorModes.h"
#include "platform/runtime/Failure.h"
#include "platform/services/FileNameService.h"
#include "platform/services/Host.h"
#include "platform/toolkit/Control.h"
#include "platform/toolkit/Picture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ostrel {

/// The component's name, the source of the failures raised inside it.
inline constexpr const char* kKomponente = "XOstrelHeader_Check";

/// The host's variable of the panel's horizontal resolution (800, 1024 or 1280).
inline constexpr const char* kAufloesungVariable = "parameter<.aufloesung>";
/// The host's right-to-left switch: non-zero for a right-to-left panel.
inline constexpr const char* kArabischVariable = "Ch-1.param_client<.arabisch>";

/// A panel resolution the lamp pictures are made for.
struct Aufloesungsstufe {
    int16_t Horizontal; ///< pixels across
    int16_t Vertikal;   ///< pixels down
};
/// The panel resolutions the lamp pictures are made for.
inline constexpr std::array<Aufloesungsstufe, 3> kAufloesungen{{{800, 600}, {1024, 768}, {1280, 1024}}};

/// The vertical pixels of a horizontal resolution of kAufloesungen; 0 for one outside it.
constexpr int16_t VertikalePixel(int16_t Horizontal) {
    for (const Aufloesungsstufe& Stufe : kAufloesungen)
        if (Stufe.Horizontal == Horizontal) return Stufe.Vertikal;
    return 0;
}

/// @cond internal
// The module state of the loaded library (display scale, service references, report counter) and
// its shared procedures. A host never makes one: `ostrel::LoadedLibrary` holds it.
class MGlobal {
  public:
    explicit MGlobal(platform::Host& host) : m_host(host) {}

    /// Display scale state; written only by HoleAufloesung.
    int16_t Aufloesung{0};
    std::string AufloesungStr;
    float FaktorX{0};
    float FaktorY{0};
    float TwipPixX{0};
    float TwipPixY{0};
    bool Arabisch{false};

    /// Reports handed to the error-message service so far.
    int16_t FehlerZaehler{0};

    /// HoleAufloesung: reads the panel's resolution and language direction and sets the scale state.
    void HoleAufloesung(int16_t DesignAufloesung);
    /// PosObjekt: moves and sizes one control from its design values to the panel's scale, and its font.
    void PosObjekt(platform::Control*& Objekt, float Hoehe, float Links, float Oben, float Breite,
                   int16_t MitSchrift, int16_t MinSchrift, int16_t DesignAufloesung, int16_t DesignTwipPixX,
                   int16_t DesignTwipPixY, int16_t AusrichtungFest);
    /// LadeBild: loads a picture by its name relative to the host's folders; tells the operator if it fails.
    platform::PictureRef LadeBild(const std::string& BildName);
    /// MeldeFehler: hands a failure with the procedure's name to the host's error-message service.
    void MeldeFehler(double Nummer, const std::string& Beschreibung, const std::string& Quelle,
                     const std::string& Prozedur);

    /// The host's variable service, obtained on first use and kept.
    platform::VariableService& Variablen();
    platform::Host& host() { return m_host; }

  private:
    /// Report-and-continue for one procedure: each failing step goes to MeldeFehler under its name.
    platform::ReportAndContinue Berichte(const char* Prozedur);
    platform::FileNameService& Dateinamen();

    /// Whether FaktorY ever received a value (a first resolution outside the table takes FaktorX).
    bool FaktorYGesetzt{false};
    platform::Host& m_host;
    std::shared_ptr<platform::VariableService> m_variablen;
    std::shared_ptr<platform::FileNameService> m_dateinamen;
    std::shared_ptr<platform::Dispatchable> m_fehlermeldung;
};
/// @endcond

} // namespace ostrel
