/*
 * Gives the module state its failure reporting and its two host services, each fetched on first
 * use and then kept.
 */
#include "display/MGlobal.h"

namespace ostrel {

platform::ReportAndContinue MGlobal::Berichte(const char* Prozedur) {
    // The handler captures a copy of the name, so it does not depend on the caller's pointer
    // staying valid.
    std::string Name = Prozedur;
    return platform::ReportAndContinue(
        [this, Name](const platform::Failure& Fehler) {
            MeldeFehler(static_cast<double>(Fehler.number()), Fehler.description(), Fehler.source(), Name);
        },
        kKomponente);
}

platform::VariableService& MGlobal::Variablen() {
    if (!m_variablen) m_variablen = m_host.variableService();
    return *m_variablen;
}

platform::FileNameService& MGlobal::Dateinamen() {
    if (!m_dateinamen)
        m_dateinamen = m_host.registry().createAs<platform::FileNameService>(platform::progid::kFileNames);
    return *m_dateinamen;
}

} // namespace ostrel
