/*
 * Writes a panel's options into the kit's variable store and loads its language file, and builds
 * the names of a machine's status word variables.
 */
#include "ostrel-check/PanelSetup.h"

#include "display/MGlobal.h"
#include "platform/services/LanguageDatabase.h"
#include "window/StatusVariable.h"

namespace player {

void configurePanel(PlayerHost& host, const PanelOptions& panel) {
    platform::KitVariables& variables = host.kit().store();
    variables.set(ostrel::kAufloesungVariable, platform::Variant(static_cast<int32_t>(panel.resolution)));
    // Stored as a number: 1 for ar, 0 for the other languages.
    variables.set(ostrel::kArabischVariable, platform::Variant(static_cast<int32_t>(panel.language == "ar")));
    // panel.assets must be set by now, as the file's path is made from it.
    host.kit().language().loadFile(platform::languageFilePath(panel.assets, panel.language));
}

std::string currentStateVariable(const std::string& maschine) {
    return ostrel::StatusVariable(maschine, ostrel::kSpalteAktuell);
}

std::string triggerVariable(const std::string& maschine) {
    return ostrel::StatusVariable(maschine, ostrel::kSpalteAusloeser);
}

} // namespace player
