/*
 * Writes the current state of the window, its controls and the host as one JSON text. stateLine
 * takes the form from the library, settles once whether it is loaded, and lets that decide which
 * sections appear. Plain members are read from any existing form, but registered properties only
 * from a loaded one, because reading them would load it. Controls, timer and form share one table
 * of property fields, and writeValue turns each value into JSON by its type.
 */
#include "ostrel-check/StateLine.h"

#include "ostrel-check/JsonWriter.h"
#include "platform/toolkit/Picture.h"
#include "window/CheckFormControls.h"

#include <array>
#include <string_view>

namespace player {

namespace {

// A field of the state line and the registered property it shows (with `part`: that property of
// the object the property holds), in the order the scenario format fixes. An object shows the
// fields it has the property for.
struct Field {
    // The key is the name in the JSON output, while property is the name asked of the object; they
    // can differ, as "text" does from "Caption".
    std::string_view key;
    std::string_view property;
    // Empty for most entries, which then show the property itself. For "fontSize" the object held
    // by "Font" is fetched first and its "Size" is what gets written.
    std::string_view part{};
};
constexpr std::array<Field, 12> kPropertyFields{{
    {"left", "Left"},
    {"top", "Top"},
    {"width", "Width"},
    {"height", "Height"},
    {"borderStyle", "BorderStyle"},
    {"text", "Caption"},
    {"fontClass", "FontClass"},
    {"fontSize", "Font", "Size"},
    {"alignment", "Alignment"},
    {"picture", "Picture"},
    {"enabled", "Enabled"},
    {"interval", "Interval"},
}};

// The last element of a file name, whichever separator it uses.
std::string lastPathElement(const std::string& fileName) {
    // Accepts both separators, so the output does not depend on how the path was written:
    // "pics/a.bmp" and "pics\a.bmp" both give "a.bmp". A name without a separator comes back
    // whole.
    auto slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Writes exactly one JSON value on every path, which it must, as the caller has already written
// the key.
void writeValue(JsonWriter& json, const platform::Variant& value) {
    using platform::VariantType;
    switch (value.type()) {
    case VariantType::Integer:
    case VariantType::Long:
        json.integer(static_cast<int64_t>(value.numericValue()));
        return;
    case VariantType::Single:
        // Kept apart from Double: 0.1 held as a Single becomes 0.10000000149011612 once it is
        // widened.
        json.single(value.asSingle());
        return;
    case VariantType::Double:
        json.number(value.asDouble());
        return;
    case VariantType::String:
        json.string(value.asString());
        return;
    case VariantType::Boolean:
        json.boolean(value.asBoolean());
        return;
    case VariantType::Object:
        // The one object a field holds is a picture, shown by its file name.
        if (auto picture = std::dynamic_pointer_cast<const platform::Picture>(value.asObject())) {
            json.string(lastPathElement(picture->fileName()));
            return;
        }
        break;
    case VariantType::Empty:
    case VariantType::Null:
        break;
    }
    // Reached for Empty and Null, for an object variable that holds nothing, and for an object
    // that is no picture. The key stays in the output with null as its value.
    json.null();
}

void writeProperties(JsonWriter& json, platform::Object& object) {
    for (const Field& field : kPropertyFields) {
        // A property the object does not have leaves its key out altogether, unlike one that is
        // there but empty, which shows null.
        if (!object.hasProperty(field.property)) continue;
        platform::Variant value = object.getProperty(field.property);
        if (!field.part.empty()) value = value.asObject()->getProperty(field.part);
        json.key(field.key);
        writeValue(json, value);
    }
}

// With no form the section is just {"exists":false}. A form that is not loaded adds its flags but
// none of the property fields.
void writeForm(JsonWriter& json, ostrel::CheckForm* form) {
    json.key("form").beginObject();
    json.key("exists").boolean(form != nullptr);
    if (form) {
        bool loaded = form->isLoaded();
        // Can be null, in which case topmost and activated are both false.
        platform::WindowPeer* peer = form->peer();
        json.key("loaded").boolean(loaded);
        // The window's properties load the form, so they are read only when it is loaded already.
        json.key("visible").boolean(loaded && form->visible());
        json.key("topmost").boolean(peer && peer->isTopmost());
        json.key("activated").boolean(peer && peer->isActivated());
        if (loaded) writeProperties(json, *form);
    }
    json.endObject();
}

// Reads members and plain accessors instead of registered properties, so stateLine can call it for
// a form that exists but is not loaded.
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

void writeControl(JsonWriter& json, platform::Control& control) {
    json.key(control.qualifiedName()).beginObject();
    writeProperties(json, control);
    json.endObject();
}

// Keeps the order of the log and writes an empty array when there are no reports, so the key is
// there either way.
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
    bool loaded = form && form->isLoaded();
    std::vector<platform::Control*> controls;
    // Asked for a loaded form only; otherwise the list stays empty.
    if (loaded) controls = form->controls();

    JsonWriter json;
    json.beginObject();
    writeForm(json, form);
    if (form) writeMembers(json, *form);
    // The scale values belong to the library, not the window, so they are written even when no
    // form exists.
    writeScale(json, library.global());
    // Timer and controls follow different conditions. A form that exists unloaded has no "timer"
    // key but an empty "controls" object; without a form both keys are missing.
    if (loaded) {
        json.key("timer").beginObject();
        writeProperties(json, form->control(ostrel::kTimer.Name));
        json.endObject();
    }
    if (form) {
        json.key("controls").beginObject();
        for (platform::Control* control : controls)
            writeControl(json, *control);
        json.endObject();
    }
    writeReports(json, host.kit().reports());
    json.key("messages").beginArray();
    for (const std::string& message : host.scenarioBackend().messages())
        json.string(message);
    json.endArray();
    json.key("counters").beginObject();
    json.key("pictureLoads").integer(host.scenarioBackend().pictureLoads());
    json.key("fileNameCalls").integer(host.rehearsal().fileNameCalls());
    json.key("variableReads").integer(host.rehearsal().variableReads());
    // This count is kept by the form, so it reads 0 while there is none; the other counters come
    // from the host.
    json.key("windowMoves").integer(form ? form->platzierungen() : 0);
    json.endObject();
    json.endObject();
    return json.text();
}

} // namespace player
