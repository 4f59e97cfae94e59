/*
 * Compares the names in a controller map with the variables the panel reads for one machine and
 * puts the differences into words, without contacting a controller. checkMapAgainstPanel() first
 * looks up each status word, then goes through the whole map for settings and unknown names.
 * Status words that are absent or wrongly mapped go to missing, the rest to notes. The helpers
 * supply the wording and the spelling suggestions.
 */
#include "ostrel-check/PlcCheck.h"

#include "display/MGlobal.h"
#include "ostrel-check/PanelSetup.h"

#include <algorithm>
#include <array>

namespace player {

namespace {

// Edits (insert, delete, replace) between two names.
size_t editDistance(const std::string& a, const std::string& b) {
    // One row of the usual table is enough: before round i, row[j] holds the edits from the first
    // i - 1 bytes of a to the first j of b. diagonal keeps the value that the previous step
    // overwrote. For "ab" and "b" the row goes from 0 1 to 1 1 to 2 1, so the distance is 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

const char* typeName(platform::RegisterType type) {
    switch (type) {
    case platform::RegisterType::Int16:
        return "int16";
    case platform::RegisterType::UInt16:
        return "uint16";
    case platform::RegisterType::Bool:
        return "bool";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::string registerText(const platform::MappedVariable& variable) {
    const bool input = variable.table == platform::RegisterTable::Input;
    // Five digits hold registers 0 to 9998; the six-digit notation holds them all.
    const int first = variable.address <= 9998 ? (input ? 30001 : 40001) : (input ? 300001 : 400001);
    std::string text = std::string(input ? "input" : "holding") + " register " +
                       std::to_string(variable.address) + " (" + std::to_string(first + variable.address) +
                       ")";
    // A negative bit means that the variable takes the whole register.
    if (variable.bit >= 0) text += ", bit " + std::to_string(variable.bit);
    return text;
}

MapFindings checkMapAgainstPanel(const platform::ModbusMap& map, const std::string& maschine) {
    const std::array<std::string, 2> words{currentStateVariable(maschine), triggerVariable(maschine)};
    const std::array<std::string, 2> settings{ostrel::kAufloesungVariable, ostrel::kArabischVariable};
    MapFindings found;
    for (const std::string& word : words) {
        auto mapped = map.variables().find(word);
        if (mapped == map.variables().end()) {
            found.missing.push_back("the map has no register for '" + word +
                                    "', a status word the panel reads for machine " + maschine);
        } else if (mapped->second.bit >= 0 || mapped->second.type != platform::RegisterType::Int16) {
            // Anything else lights the wrong lamps, or overflows with bit 15 set.
            found.missing.push_back("'" + word + "' is mapped as " +
                                    (mapped->second.bit >= 0 ? "one bit" : typeName(mapped->second.type)) +
                                    " of " + registerText(mapped->second) +
                                    "; a status word is the whole register as a 16-bit signed word: map it "
                                    "with \"type\": \"int16\" and no \"bit\"");
        }
    }
    for (const auto& [name, variable] : map.variables()) {
        if (std::find(words.begin(), words.end(), name) != words.end()) continue;
        if (std::find(settings.begin(), settings.end(), name) != settings.end()) {
            found.notes.push_back("'" + name + "' comes from the controller (" + registerText(variable) +
                                  "), not from the panel's own settings");
            continue;
        }
        std::string meant;
        // The comparison below is strict, so about one edit per four bytes is allowed: a name of 8
        // bytes starts at 3 and accepts up to 2 edits, while one of 3 bytes gets no suggestion.
        size_t closest = name.size() / 4 + 1;
        for (const auto& known : {words[0], words[1], settings[0], settings[1]}) {
            const size_t distance = editDistance(name, known);
            // A known name that the map already has cannot be the one misspelled here. On a tie
            // the earlier candidate stays, so status words win over settings.
            if (distance < closest && !map.variables().contains(known)) {
                closest = distance;
                meant = known;
            }
        }
        found.notes.push_back(
            "'" + name + "' (" + registerText(variable) + ") is not a variable the panel reads" +
            (meant.empty() ? " for machine " + maschine : "; did you mean '" + meant + "'?"));
    }
    // A misspelled status word is both missing and unknown: say what was meant where it is missing.
    return found;
}

} // namespace player
