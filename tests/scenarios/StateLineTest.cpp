// The state line: its keys, their order and the way values are written.

#include "PlayedScenario.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Has no line end, so each test adds "\n" before the next op. configured() already ends with one
// and can be put directly in front.
const char* kShowMe = R"({"op":"call","method":"ShowMe","args":[300,500,7,1,"2"]})";

TEST(StateLine, BeforeAnyCallThereIsNoWindowObject) {
    PlayedScenario played = play(R"({"op":"state"})");

    ASSERT_EQ(played.status, player::kPlayed);
    // Asking for the state must not create the window: "exists" is the only key of the form, and
    // the members, timer and controls keys are missing altogether.
    EXPECT_EQ(played.last()["form"], nlohmann::ordered_json::parse(R"({"exists":false})"));
    EXPECT_EQ(keysOf(played.last()),
              (std::vector<std::string>{"form", "scale", "reports", "messages", "counters"}));
    // Writing the state line must not itself read any host variable, or the counters would measure
    // the observer.
    EXPECT_EQ(played.last()["counters"]["variableReads"], 0);
}

TEST(StateLine, ShowsTheShownWindowInFixedKeyOrder) {
    PlayedScenario played = play(configured(1280) + kShowMe + "\n{\"op\":\"state\"}\n");
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& state = played.last();

    EXPECT_EQ(keysOf(state), (std::vector<std::string>{"form", "members", "scale", "timer", "controls",
                                                       "reports", "messages", "counters"}));
    // Comparing two ordered_json objects also compares the order of their keys, so this pins the
    // layout as well as the values. The line breaks and spaces in the expected text vanish in
    // parsing.
    EXPECT_EQ(state["form"],
              nlohmann::ordered_json::parse(
                  R"({"exists":true,"loaded":true,"visible":true,"topmost":true,"activated":false,
                                     "left":10695,"top":8355,"width":8505,"height":5385,"borderStyle":3})"));
    // Only the names and their order are pinned here; the test at 1024 checks values passed to
    // ShowMe.
    EXPECT_EQ(keysOf(state["members"]),
              (std::vector<std::string>{"PfeilPosX", "PfeilPosY", "FehlerNr", "Maschine", "MaschineStr",
                                        "FormHoehe", "FormBreite", "AltAktuell", "AltAusloeser",
                                        "Aktualisiert", "MausX", "MausY", "LetztLeft", "LetztTop"}));
    EXPECT_EQ(keysOf(state["scale"]),
              (std::vector<std::string>{"Aufloesung", "AufloesungStr", "FaktorX", "FaktorY", "TwipPixX",
                                        "TwipPixY", "Arabisch"}));
    EXPECT_EQ(state["timer"], nlohmann::ordered_json::parse(R"({"enabled":true,"interval":500})"));

    // Collected in a set, so this checks which controls exist but not their order. Six single
    // names and three groups of eight make 30.
    std::set<std::string> names;
    for (const auto& [name, control] : state["controls"].items())
        names.insert(name);
    std::set<std::string> expected{"PicBox",          "Timer",           "Überschrift",
                                   "Beschriftung(0)", "Beschriftung(1)", "LineGroup"};
    for (int i = 0; i < 8; ++i) {
        expected.insert("BeschriftungFehler(" + std::to_string(i) + ")");
        expected.insert("Aktuell(" + std::to_string(i) + ")");
        expected.insert("Ausloeser(" + std::to_string(i) + ")");
    }
    EXPECT_EQ(names, expected);

    const auto& controls = state["controls"];
    // The timer is written twice, at the top level and among the controls, and the two must agree.
    EXPECT_EQ(controls["Timer"], state["timer"]);
    EXPECT_EQ(keysOf(controls["LineGroup"]), (std::vector<std::string>{"left", "top", "width", "height"}));
    EXPECT_EQ(controls["PicBox"],
              nlohmann::ordered_json::parse(R"({"left":45,"top":45,"width":8310,"height":5190})"));
    EXPECT_EQ(controls["Überschrift"],
              nlohmann::ordered_json::parse(
                  R"({"left":30,"top":30,"width":12480,"height":420,"text":"Stoppdiagnose",
                                                "fontClass":"LSU18","fontSize":18,"alignment":1})"));
    // Both words unknown: every lamp shows the off picture.
    EXPECT_EQ(controls["Aktuell(0)"]["picture"], "OstrelHeader_Check_0_1280.gif");
    EXPECT_EQ(controls["Ausloeser(7)"]["picture"], "OstrelHeader_Check_0_1280.gif");
    // Sixteen loads are one per lamp, counted even though every lamp gets the same off picture. A
    // change to how ShowMe fills the panel shows up here first.
    EXPECT_EQ(state["counters"],
              nlohmann::ordered_json::parse(
                  R"({"pictureLoads":16,"fileNameCalls":16,"variableReads":4,"windowMoves":1})"));
}

// At this width FaktorX is 1024 / 1280 = 0.8. A single holding 0.8 and widened to double would
// print as 0.800000011920929, so the factors are looked up in the raw line; a parsed value would
// not show how they were written.
TEST(StateLine, ShowMeAt1024StoresTheMembersAndScalesWithoutAReport) {
    PlayedScenario played = play(configured(1024) + kShowMe + "\n{\"op\":\"state\"}\n");
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& state = played.last();

    EXPECT_EQ(state["scale"]["Aufloesung"], 1024);
    EXPECT_EQ(state["scale"]["AufloesungStr"], "1024");
    // Singles are written as the shortest text that reads back as the same single.
    EXPECT_NE(played.lines.back().find(R"("FaktorX":0.8,"FaktorY":0.75,)"), std::string::npos)
        << played.lines.back();
    EXPECT_EQ(state["members"]["PfeilPosX"], 300);
    EXPECT_EQ(state["members"]["PfeilPosY"], 500);
    EXPECT_EQ(state["members"]["FehlerNr"], 7);
    EXPECT_EQ(state["members"]["Maschine"], 1);
    EXPECT_EQ(state["members"]["MaschineStr"], "2");
    EXPECT_TRUE(state["reports"].empty()) << state["reports"].dump();
    // The resolution is part of the picture's file name, so the lamps switch to the 1024 set.
    EXPECT_EQ(state["controls"]["Aktuell(0)"]["picture"], "OstrelHeader_Check_0_1024.gif");
}

TEST(StateLine, AClosedWindowHasNoGeometryAndNoControls) {
    PlayedScenario played =
        play(configured(1280) + kShowMe + "\n{\"op\":\"call\",\"method\":\"CloseMe\"}\n{\"op\":\"state\"}\n");
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& state = played.last();

    EXPECT_EQ(state["form"],
              nlohmann::ordered_json::parse(
                  R"({"exists":true,"loaded":false,"visible":false,"topmost":false,"activated":false})"));
    // The two absences differ: "controls" stays as an empty object, while "timer" is left out
    // entirely.
    EXPECT_EQ(state["controls"], nlohmann::ordered_json::object());
    EXPECT_FALSE(state.contains("timer"));
    EXPECT_EQ(state["members"]["MaschineStr"], "2") << "the window object keeps its members";
}

TEST(StateLine, TextsArePassedThroughEscapedAsJsonNeeds) {
    // Quote, backslash, tab, a control character, and UTF-8 beyond Latin-1.
    const std::string text = "Stopp \"jetzt\"\\\t\x01 Größe 停止";
    // The doubled braces around the text entry matter: they make "texts" an object with one key,
    // whereas a single pair would make an array of two strings. Building the op with the library
    // also leaves the escaping of the input to it, and dump() without an indent keeps it on one
    // line, as the scenario format needs.
    nlohmann::json lang = {{"op", "lang"}, {"texts", {{"@PLCStatus.20", text}}}};
    PlayedScenario played = play(lang.dump() + "\n" + configured(1280) + kShowMe + "\n{\"op\":\"state\"}\n");
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;

    // Parsing undoes any escaping, so this proves only that the text survives. The searches in the
    // raw line below check how it was written.
    EXPECT_EQ(played.last()["controls"]["Überschrift"]["text"], text);
    EXPECT_EQ(played.lines.back().find('\t'), std::string::npos);
    EXPECT_EQ(played.lines.back().find('\x01'), std::string::npos);
    EXPECT_NE(played.lines.back().find("Größe 停止"), std::string::npos) << "UTF-8 is written as it is";
}

} // namespace
