/*
 * Turns stops into CSV text, one header line and then one row per stop. Numbers and times go
 * straight out, while text cells pass through the quoting helpers. The header's names and the
 * row's values are two separate lists, so a column added or moved in one must be changed in the
 * other at the same place.
 */
#include "ostrel-check/JournalCsv.h"

#include "plant/journal/UtcTime.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace player {

namespace {

// Wraps the text in quotes and doubles each quote inside it: a"b becomes "a""b".
std::string field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Text the journal took from outside (the machine prefix, the causes' texts).
std::string textField(const std::string& text) {
    // The apostrophe is added before the quoting, so it lands inside the quotes: =1,2 becomes
    // "'=1,2".
    bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    return field(formula ? "'" + text : text);
}

std::string joined(const std::vector<int>& bits, const platform::JournalStop& stop, bool texts) {
    std::string list;
    for (int bit : bits) {
        if (!list.empty()) list += ";";
        // A bit without a text still gets an entry, such as "bit 7", so both lists of first causes
        // keep the same length and order.
        auto text = stop.texts.find(bit);
        list += texts ? (text != stop.texts.end() ? text->second : "bit " + std::to_string(bit))
                      : std::to_string(bit);
    }
    return list;
}

} // namespace

void writeJournalCsvHeader(std::ostream& out) {
    out << "stop,prefix,machine,fault,arrow_x,arrow_y,opened,closed,downtime_s,recovered,first_bits,first_"
           "causes,trigger_bits\r\n";
}

void writeJournalCsvRow(std::ostream& out, const platform::JournalStop& stop) {
    char downtime[32];
    std::snprintf(downtime, sizeof downtime, "%.3f", static_cast<double>(stop.downtime()) / 1000.0);
    out << stop.id << ',' << textField(stop.prefix) << ',' << stop.machine << ',' << stop.fault << ','
        << stop.arrowX << ',' << stop.arrowY << ',' << platform::utcText(stop.opened) << ','
        << platform::utcText(stop.closed) << ',' << downtime << ',' << (stop.recovered ? 1 : 0) << ','
        << field(joined(stop.first, stop, false)) << ',' << textField(joined(stop.first, stop, true)) << ','
        << field(joined(stop.triggers, stop, false)) << "\r\n";
}

} // namespace player
