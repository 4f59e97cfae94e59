// The sixteen lamps follow bits 0 to 7 of the two status words; only changed bits load pictures.

#include "TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Gives the bare file name of a lamp's picture, or "none" when the lamp has none. A name without a
// slash comes back whole, because find_last_of then yields npos and npos + 1 wraps to 0.
std::string lamp(TestHost& host, const char* column, int16_t i) {
    const auto& picture = host.window().controlAs<platform::Image>(column, i).picture();
    if (!picture) return "none";
    std::string name = picture->fileName();
    return name.substr(name.find_last_of('/') + 1);
}

// Both words are 0, yet sixteen loads are due: a lamp without a picture needs one even if its bit
// equals the stored word. After that a tick costs two variable reads, one per status word, and no
// load.
TEST(LampRefresh, TheFirstRefreshLoadsSixteenAndASteadyOneNone) {
    TestHost host;
    host.setWords(0, 0);
    host.call("ShowMe");
    EXPECT_EQ(host.pictureFiles.loads(), 16);
    EXPECT_EQ(host.lamps("Aktuell"), "00000000");
    EXPECT_EQ(host.lamps("Ausloeser"), "00000000");
    EXPECT_TRUE(host.window().aktualisiert());
    long reads = host.rehearsal.variableReads();
    host.headless.advance(500);
    EXPECT_EQ(host.pictureFiles.loads(), 16);
    EXPECT_EQ(host.rehearsal.variableReads(), reads + 2);
}

TEST(LampRefresh, OnlyTheLampsOfChangedBitsGetNewPictures) {
    // The steps build on each other: each starts from the word the step before left, so their
    // order matters. The loads are the low eight bits that differ between the two words. From 261
    // (low bits 00000101) to -1 six bits change, and from -1 to 2 (00000010) seven do.
    struct Step {
        platform::Variant aktuell;
        // The whole 16-bit word is kept, not just the eight lamp bits: 261 stays 261 although bit
        // 8 has no lamp.
        int16_t stored;
        const char* lamps;
        long loads;
    } steps[] = {
        {int32_t(5), 5, "10100000", 2},     // 0 to 5: lamps 0 and 2
        {int32_t(261), 261, "10100000", 0}, // 5 to 261: only bit 8 changed
        {int32_t(-1), -1, "11111111", 6},   // all bits set
        {2.5, 2, "01000000", 7},            // halves round to even
        {3.5, 4, "00100000", 2},
        {int32_t(40000), 0, "00000000", 1}, // out of range: the word is 0
        {platform::Variant::null(), 0, "00000000", 0},
    };
    TestHost host;
    host.setWords(0, 0);
    host.call("ShowMe");
    for (const Step& s : steps) {
        long before = host.pictureFiles.loads();
        host.set(TestHost::word("aktuell"), s.aktuell);
        // The window learns of a new value only when it reads the variables again, so the clock
        // has to move on to the next tick.
        host.headless.advance(500);
        EXPECT_EQ(host.window().altAktuell(), s.stored) << s.lamps;
        EXPECT_EQ(host.lamps("Aktuell"), s.lamps);
        EXPECT_EQ(host.pictureFiles.loads() - before, s.loads) << s.lamps;
        EXPECT_EQ(host.lamps("Ausloeser"), "00000000");
    }
}

// The trigger word is never set here. Its lamps must still carry the off picture, since a lamp
// without a picture would show as '?' in the string. The word 6 has bits 1 and 2 set, and the
// string starts with lamp 0, hence "01100000".
TEST(LampRefresh, AMissingTriggerWordShowsNoTriggerAtAll) {
    TestHost host;
    host.set(TestHost::word("aktuell"), int32_t(6));
    host.call("ShowMe");
    EXPECT_EQ(host.lamps("Aktuell"), "01100000");
    EXPECT_EQ(host.lamps("Ausloeser"), "00000000");
    EXPECT_EQ(host.window().altAusloeser(), 0);
}

// The names are written out instead of built with TestHost::word, so the test also pins the name
// an empty prefix leads to. 128 is bit 7 and lights the last lamp.
TEST(LampRefresh, TheMachinePrefixNamesTheVariablesAndEmptyIsAllowed) {
    TestHost host;
    host.set("Ch1._T_status<.m_st_check_aktuell>", int32_t(1));
    host.set("Ch1._T_status<.m_st_check_ausloeser>", int32_t(128));
    host.call("ShowMe", 0, 0, "");
    EXPECT_EQ(host.lamps("Aktuell"), "10000000");
    EXPECT_EQ(host.lamps("Ausloeser"), "00000001");
}

// No clock moves between the calls: Werte itself must read the new machine's words before it
// returns. Going back to "2" also has to darken trigger lamp 2, which machine 3's word 4 had lit.
TEST(LampRefresh, AnotherMachinePrefixIsReadFromTheNextRefreshOn) {
    TestHost host;
    host.setWords(1, 0, "2");
    host.setWords(2, 4, "3");
    host.call("ShowMe", 0, 0, "2");
    EXPECT_EQ(host.lamps("Aktuell"), "10000000");
    host.call("Werte", 0, 0, "3");
    EXPECT_EQ(host.lamps("Aktuell"), "01000000");
    EXPECT_EQ(host.lamps("Ausloeser"), "00100000");
    host.call("Werte", 0, 0, "2");
    EXPECT_EQ(host.lamps("Aktuell"), "10000000");
    EXPECT_EQ(host.lamps("Ausloeser"), "00000000");
}

TEST(LampRefresh, PicturesFollowTheResolutionAndTheLampTakesTheirSize) {
    TestHost host;
    host.set("parameter<.aufloesung>", int32_t(1024));
    host.setWords(1, 0);
    host.call("ShowMe");
    EXPECT_EQ(lamp(host, "Aktuell", 0), "OstrelHeader_Check_1_1024.gif");
    EXPECT_EQ(lamp(host, "Aktuell", 1), "OstrelHeader_Check_0_1024.gif");
    // The lamp is sized in twips: 26 pixels at 15 twips each make 390.
    EXPECT_EQ(host.window().controlAs<platform::Image>("Aktuell", 0).width(), 26 * 15.0f);
}

// Only lamp 0 of the first column needs the on picture, so one message is expected. The other
// fifteen lamps use the off picture, which still loads.
TEST(LampRefresh, AMissingPictureTellsTheOperatorOnceAndReportsNothing) {
    TestHost host;
    host.faults.switchOn("picture:Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif");
    host.setWords(1, 0);
    host.call("ShowMe");
    ASSERT_EQ(host.headless.messages().size(), 1u);
    EXPECT_EQ(host.headless.messages()[0],
              std::string("Picture '") + OSTREL_ASSETS_DIR +
                  "/Standard/OstrelHeader/OstrelHeader_Check_1_1280.gif' can not be loaded !");
    EXPECT_EQ(lamp(host, "Aktuell", 0), "none");
    EXPECT_EQ(lamp(host, "Aktuell", 1), "OstrelHeader_Check_0_1280.gif");
    EXPECT_TRUE(host.reports().empty());
}

// Unlike a missing file, a file name service that cannot be created leaves the lamps empty without
// telling the operator.
TEST(LampRefresh, NoFileNameServiceMeansNoPictureNoMessageAndNoReport) {
    TestHost host;
    host.faults.switchOn("filenames.create");
    host.call("ShowMe");
    EXPECT_EQ(lamp(host, "Aktuell", 0), "none");
    EXPECT_TRUE(host.headless.messages().empty());
    EXPECT_TRUE(host.reports().empty());
}

TEST(LampRefresh, ATickDuringAPictureMessageStartsNoSecondRefresh) {
    TestHost host;
    host.faults.switchOn("picture:Standard\\OstrelHeader\\OstrelHeader_Check_0_1280.gif");
    host.call("ShowMe");
    long loadsInside = -1;
    // Set after the first ShowMe, so it runs only for the messages of the reopened window. The
    // check on loadsInside lets just the first box start the nested tick; the later ones return at
    // once.
    host.headless.whileMessageBoxOpen = [&](const std::string&) {
        if (loadsInside >= 0) return;
        loadsInside = host.pictureFiles.loads();
        host.window().Timer_Timer(); // what a tick would run while the box is open
        EXPECT_EQ(host.pictureFiles.loads(), loadsInside);
    };
    // One lit trigger lamp uses the on picture, which loads, so fifteen of the sixteen lamps fail.
    // A nested refresh would push the total above 16 + 15 = 31.
    host.setWords(0, 1);
    host.closeMe();
    host.call("ShowMe"); // reopened: sixteen lamps due, fifteen messages
    EXPECT_EQ(host.headless.messages().size(), 16u + 15u);
}

// The host closes the window while a lamp's picture message waits, from each place a refresh runs.
struct CloseDuringMessageCase {
    const char* name;
    // What starts the refresh whose message box the host answers with CloseMe.
    std::function<void(TestHost&)> refresh;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const CloseDuringMessageCase& c, std::ostream* out) {
    *out << c.name;
}

class CloseDuringMessage : public ::testing::TestWithParam<CloseDuringMessageCase> {};

// The window is shown with both words 0 before the fault is switched on, so start-up needs only
// off pictures and raises no message. 0x0F in both words then makes four lamps due per column. The
// close at the first message must end the refresh, leaving one message instead of eight.
TEST_P(CloseDuringMessage, TheRefreshStopsAndTheWindowStaysClosed) {
    TestHost host;
    host.setWords(0, 0);
    host.showMe();
    host.faults.switchOn("picture:Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif");
    host.setWords(0x0F, 0x0F); // eight lamps due, each with a message
    int closes = 0;
    host.headless.whileMessageBoxOpen = [&](const std::string&) {
        // Only the first box closes the window. If the refresh wrongly went on, its further
        // messages would be counted and not hidden by more closes.
        if (closes++ == 0) host.closeMe();
    };
    size_t messagesBefore = host.headless.messages().size();

    GetParam().refresh(host);

    EXPECT_EQ(host.headless.messages().size(), messagesBefore + 1);
    EXPECT_FALSE(host.window().isLoaded());
    // Still the one window from showMe: the refresh must not open the window again after the
    // close.
    EXPECT_EQ(host.headless.windowsOpened, 1);
    host.headless.advance(2000); // the closed window's timer stays quiet
    EXPECT_FALSE(host.window().isLoaded());
    EXPECT_EQ(host.headless.messages().size(), messagesBefore + 1);
}

// ShowMe meets a window that is already open here, so it takes the refresh path and not the
// start-up.
INSTANTIATE_TEST_SUITE_P(
    LampRefresh, CloseDuringMessage,
    ::testing::Values(CloseDuringMessageCase{"the timer's tick",
                                             [](TestHost& host) { host.headless.advance(500); }},
                      CloseDuringMessageCase{"Werte", [](TestHost& host) { host.call("Werte", 400, 300); }},
                      CloseDuringMessageCase{"ShowMe", [](TestHost& host) { host.showMe(); }}));

} // namespace
