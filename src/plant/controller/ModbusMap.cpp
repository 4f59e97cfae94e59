/*
 * Turns the JSON text of a controller map into checked settings and a table of variables, or
 * throws one ModbusMapError that names the origin and the fault. Control starts in
 * ModbusMap::parse: the text is first parsed under ParseGuard, which stops bad structure while the
 * tree is still being built, and only then does MapReader take members out of the finished tree.
 * Settings are read before variables, and in a fixed order, because the limits and defaults of
 * some depend on others. The first fault ends the work, so a caller gets a complete map or none.
 */
#include "plant/controller/ModbusMap.h"

#include "plant/controller/MapFile.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace platform {

namespace {

using nlohmann::json;

// A map nests three deep; a deeper value is no map, and must never be built.
constexpr int kDeepestNesting = 64;
constexpr std::size_t kLongestQuote = 60;

// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so the top two bits tell
// them apart.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// At most kLongestQuote bytes of a text from the file, cut between characters.
std::string shortQuote(std::string_view text) {
    if (text.size() <= kLongestQuote) return std::string(text);
    std::size_t cut = kLongestQuote;
    // text[cut] is the first byte left out. If it continues a character, the cut would split that
    // character, so it moves back to the character's first byte: with a two-byte character at 59
    // and 60, cut goes from 60 to 59 and the whole character is dropped. The index is in range
    // because the text is longer than cut.
    while (cut > 0 && isContinuationByte(text[cut]))
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

// Written back as JSON, a string keeps its quotes, so a message shows the difference between 40001
// and "40001".
std::string quoted(const json& value) {
    return shortQuote(value.dump());
}

// Holds nothing but the origin, so the order of calls is the caller's concern. A method either
// returns a checked value or throws through refuse. The `where` argument is the path put before a
// member's name in messages: empty for the root, otherwise ending in a dot.
class MapReader {
  public:
    explicit MapReader(std::string origin) : m_origin(std::move(origin)) {}

    // [[noreturn]] lets registerType, table and notation end in a refusal without a return value;
    // refuse must therefore throw on every path.
    [[noreturn]] void refuse(const std::string& member, const std::string& problem) const {
        throw ModbusMapError(m_origin + ": member '" + member + "' " + problem);
    }

    // Without this check a misspelled optional member would go unnoticed and its default would
    // apply. A new member must be added to the caller's list as well as read.
    void expectOnly(const json& object, const std::string& where,
                    std::initializer_list<std::string_view> known) const {
        for (const auto& [name, value] : object.items()) {
            bool isKnown = false;
            std::string list;
            for (std::string_view candidate : known) {
                isKnown = isKnown || candidate == name;
                list += (list.empty() ? "" : ", ") + std::string(candidate);
            }
            if (!isKnown) refuse(where + name, "is not known here (known: " + list + ")");
        }
    }

    // The member's whole number, or nullopt when it is absent.
    std::optional<int64_t> wholeNumber(const json& object, const std::string& where, const std::string& name,
                                       int64_t lowest, int64_t highest) const {
        auto found = object.find(name);
        if (found == object.end()) return std::nullopt;
        const std::string range = "must be a whole number from " + std::to_string(lowest) + " to " +
                                  std::to_string(highest) + " (found " + quoted(*found) + ")";
        // The library counts only numbers written without fraction or exponent as integers, so
        // 500.0 and 5e2 are refused here, as are strings and null.
        if (!found->is_number_integer()) refuse(where + name, range);
        // An unsigned number above INT64_MAX would turn negative when converted:
        // 18446744073709551615 would become -1. It is held at INT64_MAX instead, which lies above
        // the upper limits used here and so fails the range check, while the message still quotes
        // the number as found.
        int64_t value = found->is_number_unsigned() && found->get<uint64_t>() > uint64_t(INT64_MAX)
                            ? INT64_MAX
                            : found->get<int64_t>();
        if (value < lowest || value > highest) refuse(where + name, range);
        return value;
    }

    // For members of the root only, since the path is empty. The fallback is returned without a
    // range check, so the caller must pass one that fits.
    std::chrono::milliseconds milliseconds(const json& object, const std::string& name, int64_t lowest,
                                           int64_t highest, std::chrono::milliseconds fallback) const {
        auto value = wholeNumber(object, "", name, lowest, highest);
        return value ? std::chrono::milliseconds(*value) : fallback;
    }

    RegisterType registerType(const json& variable, const std::string& where) const {
        static constexpr std::array<std::pair<std::string_view, RegisterType>, 3> kTypes{
            {{"int16", RegisterType::Int16}, {"uint16", RegisterType::UInt16}, {"bool", RegisterType::Bool}}};
        auto found = variable.find("type");
        const std::string choice = "must be one of \"int16\", \"uint16\", \"bool\"";
        if (found == variable.end()) refuse(where + "type", "is missing; it " + choice);
        if (found->is_string())
            for (auto [name, type] : kTypes)
                if (name == found->get<std::string>()) return type;
        // Reached by an unknown name and by a value that is no string; the names are compared
        // exactly, so "Int16" ends here too.
        refuse(where + "type", choice + " (found " + quoted(*found) + ")");
    }

    // An absent member and an explicit "holding" give the same result; a caller that must tell
    // them apart has to look for the member itself.
    RegisterTable table(const json& entry, const std::string& where) const {
        auto found = entry.find("table");
        if (found == entry.end()) return RegisterTable::Holding;
        if (found->is_string() && found->get<std::string>() == "holding") return RegisterTable::Holding;
        if (found->is_string() && found->get<std::string>() == "input") return RegisterTable::Input;
        refuse(where + "table",
               "must be \"holding\" (function 3) or \"input\" (function 4) (found " + quoted(*found) + ")");
    }

    // "address" in the 1-based notation: 4x for holding, 3x for input registers, in five or six digits.
    std::pair<RegisterTable, uint16_t> notation(const json& entry, const std::string& where) const {
        const std::string range =
            "must be a 1-based register address in 4x or 3x notation: 40001 to 49999 or "
            "400001 to 465536 (holding), 30001 to 39999 or 300001 to 365536 (input)";
        // The member must be present: the result of find is used without a check, and variable()
        // calls this only after contains("address").
        auto found = entry.find("address");
        if (!found->is_number_integer()) refuse(where + "address", range + " (found " + quoted(*found) + ")");
        const int64_t value = found->is_number_unsigned() && found->get<uint64_t>() > uint64_t(INT64_MAX)
                                  ? INT64_MAX
                                  : found->get<int64_t>();
        struct Notation {
            int64_t first, last;
            RegisterTable table;
        };
        // The ranges do not overlap, so at most one matches, and the offset from its first address
        // is the 0-based register: 40003 gives holding register 2, 300001 gives input register 0.
        // Five digits reach register 9998 at most; six reach 465536 - 400001 = 65535, the largest
        // value a uint16_t holds.
        for (Notation n : {Notation{40001, 49999, RegisterTable::Holding},
                           {400001, 465536, RegisterTable::Holding},
                           {30001, 39999, RegisterTable::Input},
                           {300001, 365536, RegisterTable::Input}})
            if (value >= n.first && value <= n.last) return {n.table, static_cast<uint16_t>(value - n.first)};
        refuse(where + "address", range + " (found " + quoted(*found) + ")");
    }

    MappedVariable variable(const std::string& name, const json& entry) const {
        const std::string where = "variables." + shortQuote(name);
        if (!entry.is_object())
            refuse(where, "must be an object with \"register\" (or \"address\") and \"type\" (found " +
                              quoted(entry) + ")");
        expectOnly(entry, where + ".", {"table", "register", "address", "bit", "type"});
        MappedVariable mapped;
        mapped.table = table(entry, where + ".");
        const bool byRegister = entry.contains("register");
        if (byRegister && entry.contains("address"))
            refuse(where + ".address", "names the register \"register\" names too; give only one of them");
        if (byRegister) {
            // The optional can be dereferenced because the member is known to exist: wholeNumber
            // returns nullopt only for an absent one and throws for a bad one.
            mapped.address = static_cast<uint16_t>(*wholeNumber(entry, where + ".", "register", 0, 65535));
        } else if (entry.contains("address")) {
            // The notation carries its own table, which must win over the default: 30001 without
            // "table" was set to holding above and becomes input here. Only a "table" that was
            // really given can contradict it.
            auto [table, address] = notation(entry, where + ".");
            if (entry.contains("table") && table != mapped.table)
                refuse(where + ".table", std::string("says \"") +
                                             (mapped.table == RegisterTable::Input ? "input" : "holding") +
                                             "\", but address " + entry.at("address").dump() + " is " +
                                             (table == RegisterTable::Input ? "an input" : "a holding") +
                                             " register; leave \"table\" out or make them agree");
            mapped.table = table;
            mapped.address = address;
        } else {
            refuse(where + ".register",
                   "is missing; give \"register\" (0-based) or \"address\" (1-based: 40001 is holding "
                   "register 0, 30001 input register 0)");
        }
        // Tests whether the member is there, not its number, so bit 0 counts as given. With a bit
        // the type may be left out and is then Bool; any other type is refused.
        if (auto bit = wholeNumber(entry, where + ".", "bit", 0, 15)) {
            mapped.bit = static_cast<int>(*bit);
            mapped.type = entry.contains("type") ? registerType(entry, where + ".") : RegisterType::Bool;
            if (mapped.type != RegisterType::Bool)
                refuse(where + ".type", "must be \"bool\" when \"bit\" takes one bit of the register");
        } else {
            // Without "bit" the type is required. A "bool" then keeps bit at -1, and the service
            // reads it as true when the whole register is not zero.
            mapped.type = registerType(entry, where + ".");
        }
        return mapped;
    }

  private:
    std::string m_origin;
};

// The library's message without its internal tag, and with what it quotes of the text cut short.
std::string parseReason(const json::exception& error) {
    std::string what = error.what();
    auto tagEnd = what.find("] ");
    if (tagEnd != std::string::npos) what = what.substr(tagEnd + 2);
    auto quote = what.find('\'');
    if (quote != std::string::npos) {
        std::string_view rest = std::string_view(what).substr(quote + 1);
        if (!rest.empty() && rest.back() == '\'') rest.remove_suffix(1);
        // `rest` is a view into `what`; the right side is built completely as a new string before
        // the assignment replaces the text it looks at.
        what = what.substr(0, quote + 1) + shortQuote(rest) + "'";
    }
    return what;
}

// Refuses, while parsing, a value nested too deep and a member given twice in one object (the
// library would keep the last one without a word).
class ParseGuard {
  public:
    explicit ParseGuard(const std::string& origin) : m_origin(origin) {}

    // Called by the library for each parse event. It keeps one m_open entry per object or array
    // not yet closed, so starts and ends must stay paired.
    bool operator()(int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            // The outermost value opens at depth 0, so 64 levels pass and the 65th is refused.
            if (depth >= kDeepestNesting)
                throw ModbusMapError(m_origin + ": the map nests arrays and objects deeper than " +
                                     std::to_string(kDeepestNesting) +
                                     " levels; a map is an object of settings and \"variables\"");
            m_open.push_back({});
            break;
        case json::parse_event_t::key:
            // Names are compared as parsed, with escapes resolved, and only within the innermost
            // open object, so "type" may appear in every variable.
            if (!m_open.back().seen.insert(parsed.get<std::string>()).second)
                throw ModbusMapError(m_origin + ": member '" + path(parsed.get<std::string>()) +
                                     "' is given twice; keep only one of them");
            m_open.back().key = parsed.get<std::string>();
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            m_open.pop_back();
            break;
        case json::parse_event_t::value:
            break;
        }
        // Returning false would make the library drop the value from the result.
        return true;
    }

  private:
    struct Open {
        std::set<std::string, std::less<>> seen;
        std::string key;
    };

    std::string path(const std::string& key) const {
        // Joins the keys that lead to the innermost object. That object's own entry is left out,
        // as its key is still the previous member's. A second "type" in "running" gives
        // variables.running.type; an array on the way adds an empty step.
        std::string whole;
        for (size_t i = 0; i + 1 < m_open.size(); ++i)
            whole += shortQuote(m_open[i].key) + ".";
        return whole + shortQuote(key);
    }

    // A reference, not a copy: the origin must outlive the guard, which parsed() ensures by using
    // it within one call.
    const std::string& m_origin;
    std::vector<Open> m_open;
};

json parsed(const std::string& text, const std::string& origin) {
    // The parser takes a NUL byte for the end of the text and would ignore what follows it.
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        throw ModbusMapError(origin + ": the map holds a NUL byte at byte " + std::to_string(nul + 1) +
                             "; a map is JSON text, and nothing may follow its closing brace");
    try {
        // A ModbusMapError thrown by the guard is no json::exception, so it passes the handler
        // below with its message unchanged.
        return json::parse(text, ParseGuard(origin));
    } catch (const json::exception& wrong) { // a syntax error, or a number out of range
        throw ModbusMapError(origin + ": not valid JSON: " + parseReason(wrong));
    }
}

} // namespace

ModbusMap ModbusMap::parse(const std::string& text, const std::string& origin) {
    const MapReader reader(origin);
    const json root = parsed(text, origin);
    if (!root.is_object())
        throw ModbusMapError(origin + ": the map must be a JSON object with \"variables\"");
    reader.expectOnly(root, "",
                      {"unit", "pollMs", "staleMs", "connectTimeoutMs", "responseTimeoutMs", "reconnectMinMs",
                       "reconnectMaxMs", "variables"});

    ModbusMap map;
    ModbusSettings& s = map.m_settings;
    s.unit = static_cast<int>(reader.wholeNumber(root, "", "unit", 0, 255).value_or(s.unit));
    s.poll = reader.milliseconds(root, "pollMs", 10, 60'000, s.poll);
    s.connectTimeout = reader.milliseconds(root, "connectTimeoutMs", 1, 60'000, s.connectTimeout);
    s.responseTimeout = reader.milliseconds(root, "responseTimeoutMs", 1, 60'000, s.responseTimeout);
    // A value must outlive the wait for the next one: up to a poll period until the next request,
    // and the response timeout for its answer. One that cannot would make the lamps blink.
    const std::chrono::milliseconds leastStale = s.poll + s.responseTimeout + std::chrono::milliseconds(1);
    // The default follows the values just read, so it needs poll and responseTimeout first. With
    // 500 and 500 ms it is 1500; with 100 and 500 it is max(300, 700) = 700, against a least value
    // of 601. As poll is at least 10 ms, the default meets that limit, and only a given staleMs
    // can fail the check below.
    s.stale = reader.milliseconds(root, "staleMs", 1, 600'000,
                                  std::max(3 * s.poll, 2 * s.poll + s.responseTimeout));
    if (s.stale < leastStale)
        reader.refuse("staleMs",
                      "is " + std::to_string(s.stale.count()) + ", which does not cover responseTimeoutMs (" +
                          std::to_string(s.responseTimeout.count()) + ") plus pollMs (" +
                          std::to_string(s.poll.count()) +
                          "): the values would go stale before the "
                          "next answer is due and the lamps would blink; give staleMs of at least " +
                          std::to_string(leastStale.count()) + ", or a smaller responseTimeoutMs");
    s.reconnectMin = reader.milliseconds(root, "reconnectMinMs", 1, 600'000, s.reconnectMin);
    // The lower limit is the minimum just read, so the pair cannot be reversed. The default is
    // raised likewise: a reconnectMinMs of 8000 alone makes the maximum 8000, not 5000.
    s.reconnectMax = reader.milliseconds(root, "reconnectMaxMs", s.reconnectMin.count(), 600'000,
                                         std::max(s.reconnectMax, s.reconnectMin));

    auto variables = root.find("variables");
    if (variables == root.end())
        reader.refuse("variables", "is missing; it maps each variable name to its register");
    if (!variables->is_object() || variables->empty())
        reader.refuse("variables", "must be an object that maps at least one variable name to its register");
    // emplace would silently keep the first of two equal names; ParseGuard has already refused
    // such a text.
    for (const auto& [name, entry] : variables->items())
        map.m_variables.emplace(name, reader.variable(name, entry));
    return map;
}

ModbusMap ModbusMap::load(const std::string& file) {
    return parse(readMapFile(file), file);
}

} // namespace platform
