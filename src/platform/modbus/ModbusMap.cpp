/*
 * Turns the JSON text of a register map into settings and a table of variables, or throws
 * ModbusMapError at the first thing that does not fit. load() reads the file and hands its text to
 * parse(), which goes through the members in a fixed order with the help of MapReader. That order
 * matters, because some limits and defaults come from members read just before. Optional members
 * that are absent take a default from ModbusSettings or one derived from the poll period, while
 * the variables must be there and hold at least one entry.
 */
#include "platform/modbus/ModbusMap.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace platform {

namespace {

using nlohmann::json;

// Holds only the origin, so one reader serves the whole document; its methods are given the JSON
// node and, where needed, the path that messages put before a member's name.
class MapReader {
  public:
    explicit MapReader(std::string origin) : m_origin(std::move(origin)) {}

    [[noreturn]] void refuse(const std::string& member, const std::string& problem) const {
        throw ModbusMapError(m_origin + ": member '" + member + "' " + problem);
    }

    void expectOnly(const json& object, const std::string& where,
                    std::initializer_list<std::string_view> known) const {
        // A misspelt optional member would otherwise pass unnoticed and leave its default in
        // force, so an unknown name is refused together with the list of known ones.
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
                                  std::to_string(highest) + " (found " + found->dump() + ")";
        // A value written with a fraction is refused even when it is whole: 100.0 is a float to
        // the JSON library. A member that is present but null is refused too, not treated as
        // absent.
        if (!found->is_number_integer()) refuse(where + name, range);
        // An unsigned number above INT64_MAX would turn negative in the conversion, so it is
        // capped first: 18446744073709551615 becomes INT64_MAX instead of -1, and the range check
        // below sees it as too large.
        int64_t value = found->is_number_unsigned() && found->get<uint64_t>() > uint64_t(INT64_MAX)
                            ? INT64_MAX
                            : found->get<int64_t>();
        if (value < lowest || value > highest) refuse(where + name, range);
        return value;
    }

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
        // Reached for a string that matches none of the names exactly, case included, and for a
        // value that is no string. refuse() does not return, so nothing has to be returned here.
        refuse(where + "type", choice + " (found " + found->dump() + ")");
    }

    MappedVariable variable(const std::string& name, const json& entry) const {
        const std::string where = "variables." + name;
        if (!entry.is_object())
            refuse(where, "must be an object with \"register\" and \"type\" (found " + entry.dump() + ")");
        expectOnly(entry, where + ".", {"register", "type"});
        auto address = wholeNumber(entry, where + ".", "register", 0, 65535);
        if (!address)
            refuse(where + ".register", "is missing; it must be the holding register's 0-based address");
        // wholeNumber() has limited the address to 0 to 65535, so the cast loses nothing.
        return {static_cast<uint16_t>(*address), registerType(entry, where + ".")};
    }

  private:
    std::string m_origin;
};

json parsed(const std::string& text, const std::string& origin) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& wrong) {
        throw ModbusMapError(origin + ": not valid JSON: " + wrong.what());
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
    // The poll period just read is the lower limit, and three times it is the default: pollMs 200
    // without staleMs gives 600, and a staleMs of 150 beside it is refused.
    s.stale = reader.milliseconds(root, "staleMs", s.poll.count(), 600'000, 3 * s.poll);
    s.connectTimeout = reader.milliseconds(root, "connectTimeoutMs", 1, 60'000, s.connectTimeout);
    s.responseTimeout = reader.milliseconds(root, "responseTimeoutMs", 1, 60'000, s.responseTimeout);
    s.reconnectMin = reader.milliseconds(root, "reconnectMinMs", 1, 600'000, s.reconnectMin);
    // The default follows a raised minimum: reconnectMinMs 8000 alone gives max(5000, 8000) =
    // 8000, so the longest pause is not below the shortest.
    s.reconnectMax = reader.milliseconds(root, "reconnectMaxMs", s.reconnectMin.count(), 600'000,
                                         std::max(s.reconnectMax, s.reconnectMin));

    auto variables = root.find("variables");
    if (variables == root.end())
        reader.refuse("variables", "is missing; it maps each variable name to its register");
    if (!variables->is_object() || variables->empty())
        reader.refuse("variables", "must be an object that maps at least one variable name to its register");
    for (const auto& [name, entry] : variables->items())
        map.m_variables.emplace(name, reader.variable(name, entry));
    return map;
}

ModbusMap ModbusMap::load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ModbusMapError(file + ": the map file cannot be opened; check that it exists and is readable");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file);
}

} // namespace platform
