#pragma once
// The module of shared helpers: the display scale state, the placement and font scaling of one
// control, picture loading and the reporting of failures to the host. One instance stands for
// the loaded library.

#include "platform/kit/FileNameService.h"
#include "platform/kit/Host.h"
#include "platform/runtime/ErrorModes.h"
#include "platform/runtime/Failure.h"
#include "platform/toolkit/Control.h"
#include "platform/toolkit/Picture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ostrel {

// The component's name, the source of the failures raised inside it.
inline constexpr const char* kKomponente = "XOstrelHeader_Check";

class MGlobal {
  public:
    explicit MGlobal(platform::Host& host) : m_host(host) {}

    // Display scale state; written only by HoleAufloesung.
    int16_t Aufloesung{0};
    std::string AufloesungStr;
    float FaktorX{0};
    float FaktorY{0};
    float TwipPixX{0};
    float TwipPixY{0};
    bool Arabisch{false};

    // Reports handed to the error-message service so far.
    int16_t FehlerZaehler{0};

    void HoleAufloesung(int16_t DesignAufloesung);
    void PosObjekt(platform::Control*& Objekt, float Hoehe, float Links, float Oben, float Breite,
                   int16_t MitSchrift, int16_t MinSchrift, int16_t DesignAufloesung, int16_t DesignTwipPixX,
                   int16_t DesignTwipPixY, int16_t AusrichtungFest);
    platform::PictureRef LadeBild(const std::string& BildName);
    void MeldeFehler(double Nummer, const std::string& Beschreibung, const std::string& Quelle,
                     const std::string& Prozedur);

    // The host's variable service, obtained on first use and kept.
    platform::VariableService& Variablen();
    platform::Host& host() { return m_host; }

  private:
    // Report-and-continue for one procedure: each failing step goes to MeldeFehler under its name.
    platform::ReportAndContinue Berichte(const char* Prozedur);
    platform::FileNameService& Dateinamen();

    // Whether FaktorY ever received a value (a first resolution outside the table takes FaktorX).
    bool FaktorYGesetzt{false};
    platform::Host& m_host;
    std::shared_ptr<platform::VariableService> m_variablen;
    std::shared_ptr<platform::FileNameService> m_dateinamen;
    std::shared_ptr<platform::Dispatchable> m_fehlermeldung;
};

} // namespace ostrel
