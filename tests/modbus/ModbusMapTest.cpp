// Map files: the defaults, the shipped map of the demo line, and one refusal per kind of mistake.

#include "platform/modbus/ModbusMap.h"

#include <gtest/gtest.h>

namespace {

using platform::ModbusMap;
using platform::ModbusMapError;
using platform::RegisterType;
using namespace std::chrono_literals;

std::string refusalOf(const std::string& text) {
    try {
        ModbusMap::parse(text, "line.json");
    } catch (const ModbusMapError& refused) {
        return refused.what();
    }
    return "(accepted)";
}

TEST(ModbusMap, SettingsNotGivenTakeTheirDefaults) {
    ModbusMap map =
        ModbusMap::parse(R"({"pollMs": 50, "variables": {"a": {"register": 7, "type": "bool"}}})", "x");
    EXPECT_EQ(map.settings().unit, 1);
    EXPECT_EQ(map.settings().poll, 50ms);
    EXPECT_EQ(map.settings().stale, 150ms) << "three poll periods";
    EXPECT_GT(map.settings().reconnectMax, map.settings().reconnectMin);
    ASSERT_EQ(map.variables().size(), 1u);
    EXPECT_EQ(map.variables().at("a").address, 7);
    EXPECT_EQ(map.variables().at("a").type, RegisterType::Bool);
}

TEST(ModbusMap, TheDemoLinesMapHoldsEveryVariableThePanelReads) {
    ModbusMap map = ModbusMap::load(std::string(OSTREL_ASSETS_DIR) + "/plc/packaging-line.json");
    for (const char* name :
         {"parameter<.aufloesung>", "Ch-1.param_client<.arabisch>", "Ch1.2_T_status<.m2_st_check_aktuell>",
          "Ch1.2_T_status<.m2_st_check_ausloeser>"})
        EXPECT_TRUE(map.variables().contains(name)) << name;
    EXPECT_EQ(map.settings().poll, 100ms);
    EXPECT_EQ(map.variables().at("Ch1.2_T_status<.m2_st_check_aktuell>").type, RegisterType::Int16)
        << "bit 15 must read as a negative word, not overflow";
}

TEST(ModbusMap, AMissingFileIsNamed) {
    try {
        ModbusMap::load("/nonexistent/line.json");
        FAIL() << "loaded a file that does not exist";
    } catch (const ModbusMapError& refused) {
        EXPECT_NE(std::string(refused.what()).find("/nonexistent/line.json: the map file cannot be opened"),
                  std::string::npos)
            << refused.what();
    }
}

TEST(ModbusMap, EachKindOfMistakeIsRefusedNamingTheMember) {
    const std::string good = R"("a": {"register": 1, "type": "int16"})";
    struct Case {
        std::string text;
        std::string message; // the part of the message that names the mistake
    } cases[] = {
        {"{", "line.json: not valid JSON"},
        {"[1, 2]", "line.json: the map must be a JSON object"},
        {"{}", "member 'variables' is missing"},
        {R"({"variables": []})", "member 'variables' must be an object"},
        {R"({"variables": {}})", "member 'variables' must be an object that maps at least one"},
        {R"({"variables": {"a": 3}})", "member 'variables.a' must be an object"},
        {R"({"variables": {"a": {"type": "int16"}}})", "member 'variables.a.register' is missing"},
        {R"({"variables": {"a": {"register": 1.5, "type": "int16"}}})",
         "member 'variables.a.register' must be a whole number from 0 to 65535 (found 1.5)"},
        {R"({"variables": {"a": {"register": "1", "type": "int16"}}})",
         "member 'variables.a.register' must be"},
        {R"({"variables": {"a": {"register": 65536, "type": "int16"}}})",
         "member 'variables.a.register' must be"},
        {R"({"variables": {"a": {"register": -1, "type": "int16"}}})",
         "member 'variables.a.register' must be"},
        {R"({"variables": {"a": {"register": 1}}})", "member 'variables.a.type' is missing"},
        {R"({"variables": {"a": {"register": 1, "type": "float"}}})",
         "member 'variables.a.type' must be one of \"int16\", \"uint16\", \"bool\" (found \"float\")"},
        {R"({"variables": {"a": {"register": 1, "typ": "int16"}}})", "member 'variables.a.typ' is not known"},
        {R"({"pollms": 100, "variables": {)" + good + "}}",
         "member 'pollms' is not known here (known: unit, pollMs"},
        {R"({"unit": 256, "variables": {)" + good + "}}",
         "member 'unit' must be a whole number from 0 to 255"},
        {R"({"pollMs": 0, "variables": {)" + good + "}}", "member 'pollMs' must be a whole number from 10"},
        {R"({"pollMs": 100, "staleMs": 50, "variables": {)" + good + "}}",
         "member 'staleMs' must be a whole number from 100"},
        {R"({"responseTimeoutMs": "fast", "variables": {)" + good + "}}",
         "member 'responseTimeoutMs' must be"},
        {R"({"connectTimeoutMs": 0, "variables": {)" + good + "}}", "member 'connectTimeoutMs' must be"},
        {R"({"reconnectMinMs": 500, "reconnectMaxMs": 100, "variables": {)" + good + "}}",
         "member 'reconnectMaxMs' must be a whole number from 500"},
    };
    for (const Case& c : cases) {
        const std::string refusal = refusalOf(c.text);
        EXPECT_NE(refusal.find(c.message), std::string::npos) << c.text << "\n  gave: " << refusal;
        EXPECT_EQ(refusal.rfind("line.json: ", 0), 0u) << refusal;
    }
}

} // namespace
