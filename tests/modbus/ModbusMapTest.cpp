// Map files: the defaults, the shipped map of the demo line, and one refusal per kind of mistake.

#include "plant/controller/ModbusMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::ModbusMap;
using platform::ModbusMapError;
using platform::RegisterType;
using namespace std::chrono_literals;

// Turns a parse into text that a table of cases can compare: the refusal's message, or
// "(accepted)" when nothing was thrown, which matches none of the expected messages. Only
// ModbusMapError is caught, so an exception of another type escapes and fails the test.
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
    // The default is the larger of three polls and two polls plus the response timeout. With a
    // poll of 50 ms and the default timeout of 500 ms that is max(150, 100 + 500) = 600 ms.
    EXPECT_EQ(map.settings().stale, 600ms)
        << "two poll periods and the response timeout, more than three polls";
    // With nothing set, the poll and the timeout are both 500 ms, and the two formulas meet: 3 *
    // 500 = 2 * 500 + 500 = 1500 ms.
    EXPECT_EQ(
        ModbusMap::parse(R"({"variables": {"a": {"register": 7, "type": "bool"}}})", "x").settings().stale,
        1500ms)
        << "three poll periods";
    // Here the timeout decides: 2 * 500 + 2000 = 3000 ms, against 1500 ms for three polls.
    EXPECT_EQ(ModbusMap::parse(
                  R"({"responseTimeoutMs": 2000, "variables": {"a": {"register": 7, "type": "bool"}}})", "x")
                  .settings()
                  .stale,
              3000ms)
        << "a slow device's values outlive the wait for its next answer";
    EXPECT_GT(map.settings().reconnectMax, map.settings().reconnectMin);
    ASSERT_EQ(map.variables().size(), 1u);
    EXPECT_EQ(map.variables().at("a").address, 7);
    EXPECT_EQ(map.variables().at("a").type, RegisterType::Bool);
}

TEST(ModbusMap, TheDemoLinesMapHoldsTheTwoStatusWordsOnly) {
    ModbusMap map = ModbusMap::load(std::string(OSTREL_ASSETS_DIR) + "/plc/packaging-line.json");
    // The two names looked up below plus this exact size mean that no further variable can slip
    // into the shipped map unnoticed.
    ASSERT_EQ(map.variables().size(), 2u) << "the panel's own settings are the panel's";
    const auto& aktuell = map.variables().at("Ch1.2_T_status<.m2_st_check_aktuell>");
    const auto& ausloeser = map.variables().at("Ch1.2_T_status<.m2_st_check_ausloeser>");
    EXPECT_EQ(aktuell.address, 2);
    // The 4x notation counts from 40001, so 40004 - 40001 = 3.
    EXPECT_EQ(ausloeser.address, 3) << "40004 is holding register 3";
    EXPECT_EQ(ausloeser.table, platform::RegisterTable::Holding);
    EXPECT_EQ(map.settings().poll, 500ms) << "the panel's pace";
    EXPECT_EQ(aktuell.type, RegisterType::Int16) << "bit 15 must read as a negative word, not overflow";
}

TEST(ModbusMap, AMissingFileIsNamed) {
    try {
        ModbusMap::load("/nonexistent/line.json");
        // Reached only when load returns without throwing; without it, a silently accepted path
        // would let the test pass with nothing checked.
        FAIL() << "loaded a file that does not exist";
    } catch (const ModbusMapError& refused) {
        EXPECT_NE(std::string(refused.what()).find("/nonexistent/line.json: the map file cannot be opened"),
                  std::string::npos)
            << refused.what();
    }
}

TEST(ModbusMap, EachKindOfMistakeIsRefusedNamingTheMember) {
    // One valid variable for the cases that get a top-level setting wrong, so that the setting is
    // the only mistake the parser can report.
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
         "member 'staleMs' is 50, which does not cover responseTimeoutMs (500) plus pollMs (100)"},
        {R"({"pollMs": 100, "staleMs": 600, "variables": {)" + good + "}}",
         "member 'staleMs' is 600, which does not cover responseTimeoutMs (500) plus pollMs (100): the "
         "values "
         "would go stale before the next answer is due and the lamps would blink; give staleMs of at least "
         "601"},
        {R"({"responseTimeoutMs": 2000, "staleMs": 1500, "variables": {)" + good + "}}",
         "give staleMs of at least 2501, or a smaller responseTimeoutMs"},
        {R"({"responseTimeoutMs": "fast", "variables": {)" + good + "}}",
         "member 'responseTimeoutMs' must be"},
        {R"({"connectTimeoutMs": 0, "variables": {)" + good + "}}", "member 'connectTimeoutMs' must be"},
        {R"({"reconnectMinMs": 500, "reconnectMaxMs": 100, "variables": {)" + good + "}}",
         "member 'reconnectMaxMs' must be a whole number from 500"},
    };
    // The staleMs cases pin the exact limit: it must be greater than the response timeout plus one
    // poll. With 500 + 100 = 600, the value 600 is still refused and 601 is the least allowed.
    // With a timeout of 2000 and the default poll of 500 the least is 2501. An explicit value thus
    // has a lower floor than the default, which counts two polls. The last case shows that
    // reconnectMaxMs takes its lower bound from the reconnectMinMs given beside it.
    for (const Case& c : cases) {
        const std::string refusal = refusalOf(c.text);
        // Bounds the length of the message, since a refusal may quote what it found in the file.
        EXPECT_LT(refusal.size(), 400u) << refusal;
        EXPECT_NE(refusal.find(c.message), std::string::npos) << c.text << "\n  gave: " << refusal;
        // A search from the end limited to position 0 is a starts-with test: the name given to
        // parse must come first, not just appear somewhere.
        EXPECT_EQ(refusal.rfind("line.json: ", 0), 0u) << refusal;
    }
}

TEST(ModbusMap, TablesAddressesInEitherNotationAndBits) {
    // The variables cover both ways to name a register. "register" is 0-based and goes with
    // "table", which defaults to holding; "address" is 1-based and carries the table in its
    // leading digit, in a five-digit or a six-digit form. So 40003 gives holding 2, 30010 gives
    // input 9, and 465536 - 400001 gives 65535, the last register. Variable f names its table as
    // well, which is accepted because both say input.
    ModbusMap map = ModbusMap::parse(R"({"variables": {
        "a": {"register": 2, "type": "int16"},
        "b": {"table": "input", "register": 0, "type": "uint16"},
        "c": {"address": 40003, "type": "int16"},
        "d": {"address": 30010, "bit": 7},
        "e": {"address": 465536, "type": "uint16"},
        "f": {"table": "input", "address": 300001, "bit": 15, "type": "bool"}}})",
                                     "x");
    struct Expected {
        const char* name;
        platform::RegisterTable table;
        int address;
        RegisterType type;
        // -1 stands for a variable that takes the whole register rather than one bit. Variable d
        // gives a bit and no type, and must come out as Bool.
        int bit;
    } expected[] = {
        {"a", platform::RegisterTable::Holding, 2, RegisterType::Int16, -1},
        {"b", platform::RegisterTable::Input, 0, RegisterType::UInt16, -1},
        {"c", platform::RegisterTable::Holding, 2, RegisterType::Int16, -1},
        {"d", platform::RegisterTable::Input, 9, RegisterType::Bool, 7},
        {"e", platform::RegisterTable::Holding, 65535, RegisterType::UInt16, -1},
        {"f", platform::RegisterTable::Input, 0, RegisterType::Bool, 15},
    };
    for (const Expected& e : expected) {
        const platform::MappedVariable& v = map.variables().at(e.name);
        EXPECT_EQ(v.table, e.table) << e.name;
        EXPECT_EQ(v.address, e.address) << e.name;
        EXPECT_EQ(v.type, e.type) << e.name;
        EXPECT_EQ(v.bit, e.bit) << e.name;
    }
}

TEST(ModbusMap, ATableAddressOrBitThatCannotBeIsRefusedNamingTheMember) {
    // Each variable here breaks one rule. The addresses 40000 and 465537 lie just outside the
    // valid range on either side: they would be registers -1 and 65536. Naming a register by both
    // "address" and "register" is refused, as is a table that contradicts the address.
    struct Case {
        std::string variable;
        std::string message;
    } cases[] = {
        {R"({"table": "coils", "register": 1, "type": "bool"})",
         "member 'variables.a.table' must be \"holding\" (function 3) or \"input\" (function 4) (found "
         "\"coils\")"},
        {R"({"address": 10001, "type": "bool"})",
         "member 'variables.a.address' must be a 1-based register address in 4x or 3x notation"},
        {R"({"address": 3, "type": "int16"})",
         "member 'variables.a.address' must be a 1-based register address"},
        {R"({"address": 40000, "type": "int16"})", "member 'variables.a.address' must be"},
        {R"({"address": 465537, "type": "int16"})", "member 'variables.a.address' must be"},
        {R"({"address": "40001", "type": "int16"})", "member 'variables.a.address' must be"},
        {R"({"address": 40001, "register": 0, "type": "int16"})",
         "member 'variables.a.address' names the register \"register\" names too"},
        {R"({"table": "input", "address": 40001, "type": "int16"})",
         "member 'variables.a.table' says \"input\", but address 40001 is a holding register"},
        {R"({"register": 1, "bit": 16})", "member 'variables.a.bit' must be a whole number from 0 to 15"},
        {R"({"register": 1, "bit": -1})", "member 'variables.a.bit' must be"},
        {R"({"register": 1, "bit": 3, "type": "int16"})",
         "member 'variables.a.type' must be \"bool\" when \"bit\" takes one bit"},
        {R"({"type": "int16"})",
         "member 'variables.a.register' is missing; give \"register\" (0-based) or \"address\""},
    };
    for (const Case& c : cases) {
        // The case text becomes the variable "a" of an otherwise complete map, which is why the
        // expected messages name members under 'variables.a'.
        const std::string refusal = refusalOf(R"({"variables": {"a": )" + c.variable + "}}");
        EXPECT_NE(refusal.find(c.message), std::string::npos) << c.variable << "\n  gave: " << refusal;
    }
}

// What a file of someone else's or a mistyped one holds: refused with the file's name, quoting
// little, building nothing deep.
TEST(ModbusMap, HostileTextIsRefusedNamingTheFileAndQuotingLittle) {
    // The brackets are balanced, so depth is the only thing wrong with the nesting itself. Used as
    // the whole text it must be refused for its depth, before the rule that a map is an object
    // gets its say.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // Serves as a type, as a variable's name and inside an unfinished string, so each of these
    // places is checked for quoting the input at full length.
    const std::string longName(5000, 'x');
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"variables": {"a": )" + deep + "}}", "nests arrays and objects deeper than 64 levels"},
        {deep, "nests arrays and objects deeper than 64 levels"},
        {R"({"pollMs": 1e400, "variables": {"a": {"register": 1, "type": "int16"}}})",
         "line.json: not valid JSON: number overflow"},
        {R"({"variables": {"a": {"register": 1, "type": "int16"}, "a": {"register": 2, "type": "int16"}}})",
         "member 'variables.a' is given twice; keep only one of them"},
        {R"({"unit": 1, "unit": 2, "variables": {"a": {"register": 1, "type": "int16"}}})",
         "member 'unit' is given twice"},
        {R"({"variables": {"a": {"register": 1, "type": ")" + longName + R"("}}})",
         "member 'variables.a.type' must be one of"},
        {R"({"variables": {")" + longName + R"(": 1}})", "member 'variables.xxxxxxxx"},
        {R"({"variables": {"a": ")" + longName, "not valid JSON"},
        {std::string(R"({"variables": {"a": {"register": 1, "type": "int16"}}})") + '\0' + R"({"unit": 300})",
         "line.json: the map holds a NUL byte at byte 55"},
        {std::string(R"({"variables": {"a": {"register": 1, "type": "int16"}}})") + '\0',
         "the map holds a NUL byte"},
        {R"({"variables": {"a": {"register": 1, "type": "int16"}}} {"unit": 300})",
         "line.json: not valid JSON: parse error at line 1, column 56: syntax error"},
    };
    // The valid map used in the last cases is 54 bytes long. A NUL appended to it is byte 55,
    // counted from one; after a space, a second object starts at column 56. In both cases the
    // front part alone would be a good map, so these cases fail if parsing stops there and ignores
    // the rest, such as the unit of 300.
    for (const Case& c : cases) {
        const std::string refusal = refusalOf(c.text);
        EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal.substr(0, 300);
        EXPECT_EQ(refusal.rfind("line.json: ", 0), 0u) << refusal.substr(0, 300);
        // The limit holds even for the names of 5000 characters. The failure text is cut to 300
        // characters as well, so a broken limit does not flood the test log.
        EXPECT_LT(refusal.size(), 400u) << "quoted too much: " << refusal.substr(0, 300);
    }
}

// The counterpart of refusalOf for files: it goes through load, so the path itself is the name
// that opens the message.
std::string loadRefusal(const std::string& file) {
    try {
        ModbusMap::load(file);
    } catch (const ModbusMapError& refused) {
        return refused.what();
    }
    return "(accepted)";
}

// Files that are no map: each refused at once, with its name, never read to their end.
TEST(ModbusMap, AFileThatIsNoRegularMapIsRefusedAtOnce) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("modbus-map-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Opening a FIFO for reading normally blocks until a writer opens it, and this test never
    // opens one. A loader that opened it like a plain file would hang here instead of failing.
    const std::string fifo = (folder / "map.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (folder / "large.json").string();
    {
        // The padding alone is 1024 KiB, so the JSON around it pushes the file just over the
        // limit. The text is well-formed, which leaves the size as the expected reason for
        // refusal.
        std::ofstream out(large, std::ios::binary);
        out << R"({"variables": {"a": {"register": 1, "type": "int16"}}, "pad": ")"
            << std::string(1024 * 1024, ' ') << "\"}";
    }
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {"/dev/zero", "/dev/zero: is not a regular file"},
        {fifo, fifo + ": is not a regular file"},
        {folder.string(), folder.string() + ": is not a regular file"},
        {large, large + ": the map file is larger than 1024 KiB"},
        {(folder / "none.json").string(),
         (folder / "none.json").string() + ": the map file cannot be opened"},
    };
    // The message must begin with the path and the reason. The second loadRefusal call runs only
    // when the check fails, to show what came back.
    for (const Case& c : cases)
        EXPECT_EQ(loadRefusal(c.file).rfind(c.message, 0), 0u) << loadRefusal(c.file);
    // The checks in the loop do not end the test when they fail, so the folder is removed after a
    // failed case too.
    std::filesystem::remove_all(folder);
}

} // namespace
