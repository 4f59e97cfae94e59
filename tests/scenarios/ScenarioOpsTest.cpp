// What the ops do to the host and the component: values, time, the mouse, the window system and faults.

#include "PlayedScenario.h"

#include <gtest/gtest.h>

namespace {

// The five arguments end up, in this order, in the members PfeilPosX, PfeilPosY, FehlerNr,
// Maschine and MaschineStr. The last one is a string.
const std::string kShowMe = R"({"op":"call","method":"ShowMe","args":[300,500,7,1,"2"]})";
const std::string kCloseMe = R"({"op":"call","method":"CloseMe"})";
const std::string kState = R"({"op":"state"})";
const std::string kTick = R"({"op":"tick"})";
// Covers two intervals of the form's 500 ms timer, so a running window refreshes twice.
const std::string kSecond = R"({"op":"advance","ms":1000})";

// The column completes the variable name: "aktuell" gives "Ch1.2_T_status<.m2_st_check_aktuell>".
// Bit n of the value stands for lamp n. The result has no line end, because lines() adds it.
std::string setWord(const char* column, int value) {
    return R"({"op":"set","var":"Ch1.2_T_status<.m2_st_check_)" + std::string(column) + R"(>","value":)" +
           std::to_string(value) + "}";
}

struct ResolutionValue {
    // Pasted in unchanged, so the quotes decide the type: 1024 is sent as a number and "\"1024\""
    // as a string.
    const char* json;   // the value of "parameter<.aufloesung>" as the scenario writes it
    int aufloesung;     // what HoleAufloesung makes of it
    int reportedNumber; // 0: no report
};

class ResolutionValues : public testing::TestWithParam<ResolutionValue> {};

// Sets both configuration variables by hand, because configured() can only write a whole number as
// the resolution.
TEST_P(ResolutionValues, ReachTheComponentAsThePlatformsValues) {
    PlayedScenario played = play(
        lines({R"({"op":"set","var":"parameter<.aufloesung>","value":)" + std::string(GetParam().json) + "}",
               R"({"op":"set","var":"Ch-1.param_client<.arabisch>","value":0})", kShowMe, kState}));
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& state = played.last();

    EXPECT_EQ(state["scale"]["Aufloesung"], GetParam().aufloesung);
    if (GetParam().reportedNumber == 0) {
        EXPECT_TRUE(state["reports"].empty()) << state["reports"].dump();
        // Without an expected report there is no entry to look at, and the checks below would
        // index an empty array.
        return;
    }
    // Has to be an ASSERT: the state is const here, and indexing a const JSON array beyond its end
    // is undefined.
    ASSERT_EQ(state["reports"].size(), 1u) << state["reports"].dump();
    EXPECT_EQ(state["reports"][0]["Nummer"], GetParam().reportedNumber);
    EXPECT_EQ(state["reports"][0]["Prozedur"], "HoleAufloesung");
    EXPECT_EQ(state["reports"][0]["ErsteMeldung"], true);
}

// Four rows end at 1280 without having asked for it. The empty value gets there silently, while
// the other three also leave a report, so the report number is what tells these cases apart.
INSTANTIATE_TEST_SUITE_P(Values, ResolutionValues,
                         testing::Values(ResolutionValue{"1024", 1024, 0},
                                         ResolutionValue{"\"1024\"", 1024, 0},
                                         // A Double: rounded half to even.
                                         ResolutionValue{"1024.5", 1024, 0},
                                         // Empty gives 0, replaced by the design resolution.
                                         ResolutionValue{"{\"empty\":true}", 1280, 0},
                                         ResolutionValue{"null", 1280, 94},
                                         ResolutionValue{"\"breit\"", 1280, 13},
                                         // A Long beyond 16 bits.
                                         ResolutionValue{"100000", 1280, 6}));

TEST(ScenarioOps, TimerTicksReachOnlyARunningWindow) {
    // The read counter tells the story: 0 without a window, 4 after ShowMe, 4 + 2 * 2 = 8 after a
    // second, 8 + 2 = 10 after a single tick, and still 10 after CloseMe although both a second
    // and a tick follow.
    PlayedScenario played =
        play(configured(1280) + lines({kTick, kSecond, kState,                                          // 0
                                       setWord("aktuell", 0), setWord("ausloeser", 0), kShowMe, kState, // 1
                                       setWord("aktuell", 5), kSecond, kState,                          // 2
                                       kTick, kState,                                                   // 3
                                       kCloseMe, kSecond, kTick, kState}));                             // 4
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    ASSERT_EQ(played.states.size(), 5u);
    auto reads = [&](size_t i) { return played.states[i]["counters"]["variableReads"].get<int>(); };
    auto loads = [&](size_t i) { return played.states[i]["counters"]["pictureLoads"].get<int>(); };

    EXPECT_EQ(reads(0), 0) << "no window: nothing ticks";
    EXPECT_EQ(reads(1), 4);
    // Two ticks in a second, two reads each; only lamps 0 and 2 of the current state changed.
    EXPECT_EQ(reads(2), 8);
    // The word goes from 0 to 5, binary 101, so two lamps change on the first of the two ticks.
    // The second tick reads the same word and loads nothing.
    EXPECT_EQ(loads(2), loads(1) + 2);
    const auto& controls = played.states[2]["controls"];
    EXPECT_EQ(controls["Aktuell(0)"]["picture"], "OstrelHeader_Check_1_1280.gif");
    EXPECT_EQ(controls["Aktuell(1)"]["picture"], "OstrelHeader_Check_0_1280.gif");
    EXPECT_EQ(controls["Aktuell(2)"]["picture"], "OstrelHeader_Check_1_1280.gif");
    EXPECT_EQ(reads(3), 10) << "one tick op, one refresh";
    EXPECT_EQ(reads(4), 10) << "a closed window's timer is off";
}

TEST(ScenarioOps, DraggingMovesTheWindowByTheOffsetWithTheLeftButtonOnly) {
    PlayedScenario played = play(
        configured(1280) +
        lines({kShowMe, R"({"op":"mouse","control":"PicBox","event":"down","button":1,"x":1200,"y":900})",
               R"({"op":"mouse","control":"PicBox","event":"move","button":1,"x":1260,"y":870})", kState,
               R"j({"op":"mouse","control":"Aktuell(3)","event":"move","button":2,"shift":1,"x":0,"y":0})j",
               kState}));
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;

    // The offset is the move minus the press: 1260 - 1200 = 60 across and 870 - 900 = -30 down,
    // added to the position the window has when shown at 1280.
    EXPECT_EQ(played.states[0]["form"]["left"], 10695 + 60);
    EXPECT_EQ(played.states[0]["form"]["top"], 8355 - 30);
    // The press point is kept, not the last pointer position: after the move to 1260 this is still
    // 1200.
    EXPECT_EQ(played.states[0]["members"]["MausX"], 1200);
    // The second move is at x 0, far from the press at 1200, so any drag it caused would show up
    // in the left edge.
    EXPECT_EQ(played.states[1]["form"]["left"], 10695 + 60) << "a move with the right button drags nothing";
}

TEST(ScenarioOps, TheWindowKeepsItsSizeWhenTheWindowSystemResizesIt) {
    PlayedScenario played =
        play(configured(1280) + lines({kShowMe, R"({"op":"resize","width":9000,"height":6000})", kState}));
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;

    EXPECT_EQ(played.last()["form"]["width"], 8505);
    EXPECT_EQ(played.last()["form"]["height"], 5385);
}

TEST(ScenarioOps, AFailingPictureShowsItsMessageAndLeavesTheLampEmpty) {
    // With the word at 1, only lamp 0 of the current state asks for the failing picture. The other
    // fifteen lamps load the off picture, which is why exactly one message is expected. The
    // doubled backslashes are JSON escapes for single ones.
    PlayedScenario played = play(
        configured(1280) +
        lines({setWord("aktuell", 1), setWord("ausloeser", 0),
               R"({"op":"fail","target":"picture:Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif"})",
               kShowMe, kState}));
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& state = played.last();

    ASSERT_EQ(state["messages"].size(), 1u) << state["messages"].dump();
    std::string message = state["messages"][0];
    EXPECT_EQ(message.rfind("Picture '", 0), 0u) << message;
    const std::string tail = "OstrelHeader_Check_1_1280.gif' can not be loaded !";
    // Only the two ends of the message are compared, since the path between them depends on the
    // picture folder of the build.
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    EXPECT_TRUE(state["controls"]["Aktuell(0)"]["picture"].is_null());
    EXPECT_EQ(state["controls"]["Aktuell(1)"]["picture"], "OstrelHeader_Check_0_1280.gif");
    EXPECT_TRUE(state["reports"].empty());
}

TEST(ScenarioOps, ARelativePictureFolderIsTakenFromTheScenariosFolder) {
    player::PlayOptions options;
    options.baseFolder = "/srv/rehearsal";
    PlayedScenario played =
        play(configured(1280) + lines({R"({"op":"pictures","dir":"lamps"})", kShowMe, kState}), options);
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& messages = played.last()["messages"];

    // Eight lamps in each of the two columns give sixteen failed loads, and each shows its own
    // message. The folder must not hold the pictures, or this count drops.
    ASSERT_EQ(messages.size(), 16u) << "no lamp picture is found there";
    EXPECT_EQ(messages[0].get<std::string>().rfind("Picture '/srv/rehearsal/lamps/Standard/OstrelHeader/", 0),
              0u)
        << messages[0];
}

TEST(ScenarioOps, EveryObjectActsOnTheOneWindow) {
    // ShowMe names no object and goes to the default one, while CloseMe goes to the second. The
    // window still unloads, so the objects share it rather than owning one each.
    PlayedScenario played =
        play(configured(1280) + lines({R"({"op":"new","object":"zweites"})", kShowMe,
                                       R"({"op":"call","method":"CloseMe","object":"zweites"})", kState}));
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;

    EXPECT_EQ(played.last()["form"]["loaded"], false);
}

TEST(ScenarioOps, ACallThePlatformRefusesIsNotedAndTheScenarioGoesOn) {
    PlayedScenario played =
        play(configured(1280) + lines({R"({"op":"call","method":"ShowMe","args":[1,2]})", kState}));

    EXPECT_EQ(played.status, player::kPlayed);
    EXPECT_NE(played.errors.find("test.scenario:3: note: ShowMe failed"), std::string::npos) << played.errors;
    EXPECT_EQ(played.states.size(), 1u);
}

} // namespace
