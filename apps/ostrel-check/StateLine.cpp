/*
 * Writes the component's current state as one JSON object and returns its text. stateLine()
 * collects the form, its controls, the global scale and the host's records, and passes a single
 * JsonWriter through the helpers, so the order of calls is the order of the output. Each key must
 * be followed by exactly one value. A form can be absent, present but not loaded, or loaded, and
 * the sections written depend on which it is.
 */
#include "ostrel-check/StateLine.h"

#include "ostrel-check/JsonWriter.h"
#include "platform/kit/KitLabel.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/Timer.h"

namespace player {

namespace {

// Without a form the object holds only "exists": false. A form that is not loaded adds its flags,
// and a loaded one its position, size and border as well.
void writeForm(JsonWriter& json, ostrel::CheckForm* form) {
    json.key("form").beginObject();
    json.key("exists").boolean(form != nullptr);
    if (form) {
        bool loaded = form->isLoaded();
        platform::WindowPeer* peer = form->peer();
        json.key("loaded").boolean(loaded);
        // The window's properties load the form, so they are read only when it is loaded already.
        json.key("visible").boolean(loaded && form->visible());
        // A form without a window peer reports false for both flags.
        json.key("topmost").boolean(peer && peer->isTopmost());
        json.key("activated").boolean(peer && peer->isActivated());
        if (loaded) {
            json.key("left").single(form->left());
            json.key("top").single(form->top());
            json.key("width").single(form->width());
            json.key("height").single(form->height());
            json.key("borderStyle").integer(form->borderStyle());
        }
    }
    json.endObject();
}

// Needs only an existing form: unlike the position and size in writeForm, these values are written
// for a form that is not loaded too.
void writeMembers(JsonWriter& json, const ostrel::CheckForm& form) {
    json.key("members").beginObject();
    json.key("PfeilPosX").integer(form.PfeilPosX);
    json.key("PfeilPosY").integer(form.PfeilPosY);
    json.key("FehlerNr").integer(form.FehlerNr);
    json.key("Maschine").integer(form.Maschine);
    json.key("MaschineStr").string(form.MaschineStr);
    json.key("FormHoehe").integer(form.formHoehe());
    json.key("FormBreite").integer(form.formBreite());
    json.key("AltAktuell").integer(form.altAktuell());
    json.key("AltAusloeser").integer(form.altAusloeser());
    json.key("Aktualisiert").boolean(form.aktualisiert());
    json.key("MausX").single(form.mausX());
    json.key("MausY").single(form.mausY());
    json.key("LetztLeft").integer(form.letztLeft());
    json.key("LetztTop").integer(form.letztTop());
    json.endObject();
}

// The scale belongs to the library and not to the window, so it is written even when there is no
// form.
void writeScale(JsonWriter& json, const ostrel::MGlobal& global) {
    json.key("scale").beginObject();
    json.key("Aufloesung").integer(global.Aufloesung);
    json.key("AufloesungStr").string(global.AufloesungStr);
    json.key("FaktorX").single(global.FaktorX);
    json.key("FaktorY").single(global.FaktorY);
    json.key("TwipPixX").single(global.TwipPixX);
    json.key("TwipPixY").single(global.TwipPixY);
    json.key("Arabisch").boolean(global.Arabisch);
    json.endObject();
}

void writeTimer(JsonWriter& json, const platform::Timer& timer) {
    json.beginObject();
    json.key("enabled").boolean(timer.enabled());
    json.key("interval").integer(timer.interval());
    json.endObject();
}

// The last element of a file name, whichever separator it uses.
std::string lastPathElement(const std::string& fileName) {
    // Both "C:\pics\a.bmp" and "pics/a.bmp" give "a.bmp", so the state line does not depend on the
    // folder the pictures were loaded from. A name that ends in a separator gives an empty string.
    auto slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

void writeControl(JsonWriter& json, const platform::Control& control) {
    json.key(control.qualifiedName());
    // A timer has its own short form and returns before the position and size are read.
    if (const auto* timer = dynamic_cast<const platform::Timer*>(&control)) {
        writeTimer(json, *timer);
        return;
    }
    json.beginObject();
    json.key("left").single(control.left());
    json.key("top").single(control.top());
    json.key("width").single(control.width());
    json.key("height").single(control.height());
    if (const auto* label = dynamic_cast<const platform::KitLabel*>(&control)) {
        json.key("text").string(label->caption());
        json.key("fontClass").string(label->fontClass());
        json.key("fontSize").single(label->font().size());
        json.key("alignment").integer(label->alignment());
    } else if (const auto* image = dynamic_cast<const platform::Image*>(&control)) {
        // The key is written first, so the branch without a picture has to supply null as its
        // value.
        json.key("picture");
        if (image->picture())
            json.string(lastPathElement(image->picture()->fileName()));
        else
            json.null();
    }
    json.endObject();
}

// Returns the first timer in the order of the form's controls, or null when there is none, as with
// the empty list of a form that is not loaded.
const platform::Timer* findTimer(const std::vector<platform::Control*>& controls) {
    for (const platform::Control* control : controls)
        if (const auto* timer = dynamic_cast<const platform::Timer*>(control)) return timer;
    return nullptr;
}

void writeReports(JsonWriter& json, const platform::ErrorReportLog& reports) {
    json.key("reports").beginArray();
    for (const platform::ErrorReport& report : reports) {
        json.beginObject();
        json.key("Nummer").number(report.number);
        json.key("Beschreibung").string(report.description);
        json.key("Quelle").string(report.source);
        json.key("Prozedur").string(report.procedure);
        json.key("ErsteMeldung").boolean(report.firstReport);
        json.endObject();
    }
    json.endArray();
}

} // namespace

std::string stateLine(ostrel::LoadedLibrary& library, PlayerHost& host) {
    ostrel::CheckForm* form = library.existingWindow();
    // The controls are fetched only from a loaded form. Otherwise the list stays empty, which
    // leaves out "timer" and makes "controls" an empty object.
    bool loaded = form && form->isLoaded();
    std::vector<platform::Control*> controls;
    if (loaded) controls = form->controls();

    JsonWriter json;
    json.beginObject();
    writeForm(json, form);
    if (form) writeMembers(json, *form);
    writeScale(json, library.global());
    // The first timer appears twice in the line: here under the fixed key "timer", and again among
    // the controls under its qualified name.
    if (const platform::Timer* timer = findTimer(controls)) {
        json.key("timer");
        writeTimer(json, *timer);
    }
    if (form) {
        json.key("controls").beginObject();
        for (const platform::Control* control : controls)
            writeControl(json, *control);
        json.endObject();
    }
    writeReports(json, host.kit().reports());
    json.key("messages").beginArray();
    for (const std::string& message : host.scenarioBackend().messages())
        json.string(message);
    json.endArray();
    // The counts come from three owners: the scenario backend, the kit with its store, and the
    // form. Without a form the window moves count as 0.
    json.key("counters").beginObject();
    json.key("pictureLoads").integer(host.scenarioBackend().pictureLoads());
    json.key("fileNameCalls").integer(host.kit().fileNameCalls());
    json.key("variableReads").integer(host.kit().store().reads());
    json.key("windowMoves").integer(form ? form->platzierungen() : 0);
    json.endObject();
    json.endObject();
    return json.text();
}

} // namespace player
