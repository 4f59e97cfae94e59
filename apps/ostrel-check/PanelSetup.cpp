/*
 * Prepares the kit for a panel by storing its resolution and right-to-left switch and loading its
 * language file, and builds the names of a machine's status variables.
 */
#include "ostrel-check/PanelSetup.h"

#include "platform/kit/LanguageDatabase.h"

namespace player {

void configurePanel(PlayerHost& host, const PanelOptions& panel) {
    platform::KitVariables& variables = host.kit().store();
    variables.set("parameter<.aufloesung>", platform::Variant(static_cast<int32_t>(panel.resolution)));
    // The comparison is stored as a number: 1 for "ar", 0 for every other language.
    variables.set("Ch-1.param_client<.arabisch>",
                  platform::Variant(static_cast<int32_t>(panel.language == "ar")));
    host.kit().language().loadFile(platform::languageFilePath(panel.assets, panel.language));
}

std::string currentStateVariable(const std::string& maschine) {
    return "Ch1." + maschine + "_T_status<.m" + maschine + "_st_check_aktuell>";
}

std::string triggerVariable(const std::string& maschine) {
    return "Ch1." + maschine + "_T_status<.m" + maschine + "_st_check_ausloeser>";
}

} // namespace player
