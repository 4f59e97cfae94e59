// The component as a host reaches it: objects by ProgID, methods by name.

#include "FailureOf.h"
#include "TestHost.h"
#include "component/CCheck.h"

#include <gtest/gtest.h>

namespace {

// ShowMe goes through one object and the closing through the other, and both act on the window the
// library holds. The lower-case closeme also shows that a method's name need not match in case.
TEST(Component, TwoObjectsShareTheOneWindow) {
    TestHost host;
    auto first = host.newCheck();
    auto second = host.newCheck();
    std::array<platform::Variant, 5> args{int32_t(900), int32_t(700), int32_t(3), int32_t(4), "2"};
    platform::callByName(*first, "ShowMe", args);
    EXPECT_TRUE(host.window().visible());
    platform::callByName(*second, "closeme", {});
    EXPECT_FALSE(host.window().isLoaded());
}

TEST(Component, TheValuesAreStoredAndTheCallersVariablesStayUnchanged) {
    TestHost host;
    // Three arguments need converting: the text " 12 " becomes 12 despite its blanks, 3.5 is
    // rounded to 4, and the number 17 becomes the text "17".
    std::array<platform::Variant, 5> args{" 12 ", 3.5, int32_t(-4), int32_t(0), int32_t(17)};
    platform::callByName(host.mainCheck(), "Werte", args);
    EXPECT_EQ(host.window().PfeilPosX, 12);
    EXPECT_EQ(host.window().PfeilPosY, 4);
    EXPECT_EQ(host.window().FehlerNr, -4);
    EXPECT_EQ(host.window().Maschine, 0);
    EXPECT_EQ(host.window().MaschineStr, "17");
    EXPECT_EQ(args[0], platform::Variant(" 12 "));
    EXPECT_EQ(args[1], platform::Variant(3.5));
}

TEST(Component, CallsThatDoNotFitFailLikeThePlatformAndLeaveNoWindow) {
    TestHost host;
    // 438 answers a method the object lacks, 13 a text that is no number, 6 a 40000 that fits
    // int32_t but not 16 bits (at most 32767), and 450 two arguments where five belong.
    struct {
        const char* method;
        std::vector<platform::Variant> args;
        int32_t number;
    } cases[] = {
        {"Anzeigen", {}, 438},
        {"ShowMe", {"x", int32_t(0), int32_t(0), int32_t(0), "2"}, 13},
        {"ShowMe", {int32_t(40000), int32_t(0), int32_t(0), int32_t(0), "2"}, 6},
        {"Werte", {int32_t(0), int32_t(0)}, 450},
    };
    for (auto& c : cases) {
        try {
            platform::callByName(host.mainCheck(), c.method, c.args);
            ADD_FAILURE() << c.method << " did not fail";
        } catch (const platform::Failure& failure) {
            EXPECT_EQ(failure.number(), c.number) << c.method;
        }
    }
    // existingWindow() looks without creating, whereas window() would make the object on first use
    // and spoil the check. One look at the end covers the four calls, as they share one host.
    EXPECT_EQ(host.library().existingWindow(), nullptr);
}

TEST(Component, CloseMeAsTheFirstCallShowsAndClosesAtOnce) {
    TestHost host;
    host.closeMe();
    ASSERT_NE(host.library().existingWindow(), nullptr);
    EXPECT_FALSE(host.window().isLoaded());
    // The same left edge that DraggingTest sees after ShowMe with the arrow at (0, 0), so the
    // window was placed before it was closed.
    EXPECT_EQ(host.window().letztLeft(), 10695);
}

TEST(Component, StoringAMemberDoesNotLoadButTheRefreshDoes) {
    TestHost host;
    host.closeMe();
    host.window().PfeilPosX = 5;
    host.window().MaschineStr = "9";
    EXPECT_FALSE(host.window().isLoaded());
    host.window().Timer_Timer();
    EXPECT_TRUE(host.window().isLoaded());
}

TEST(Component, TheLibraryCanUnloadOnlyWithoutLiveObjects) {
    TestHost host;
    // True because the host creates its main object on the first mainCheck(). A call to that here
    // would leave an object alive and keep canUnload() false.
    EXPECT_TRUE(host.library().canUnload());
    {
        auto check = host.newCheck();
        EXPECT_FALSE(host.library().canUnload());
    }
    EXPECT_TRUE(host.library().canUnload());
}

TEST(Component, ACppHostCallsTheTypedMethodsWithValues) {
    TestHost host;
    ostrel::CCheck check(host.library());
    check.ShowMe(900, 700, 12, 2, "2");
    EXPECT_TRUE(host.window().visible());
    check.Werte(100, 200, 3, 1, "7");
    EXPECT_EQ(host.window().PfeilPosX, 100);
    EXPECT_EQ(host.window().MaschineStr, "7");
    check.CloseMe();
    EXPECT_FALSE(host.window().isLoaded());
}

TEST(Component, AnObjectOutlivingItsLibrarySaysSoInsteadOfTouchingIt) {
    TestHost host;
    // A second library beside the host's own, so that it can be destroyed under a live object
    // while the host's services stay up.
    auto library = std::make_unique<ostrel::LoadedLibrary>(host);
    ostrel::CCheck check(*library);
    library.reset();
    std::array<platform::Variant, 5> stop{int32_t(900), int32_t(700), int32_t(12), int32_t(2), "2"};
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { check.ShowMe(900, 700, 12, 2, "2"); }, [&] { check.CloseMe(); },
             [&] { platform::callByName(check, "Werte", stop); }}) {
        auto failure = caughtFailure(call);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number(), platform::kObjectVariableNotSet);
        EXPECT_NE(failure->description().find("LoadedLibrary was destroyed before it"), std::string::npos);
    }
}

} // namespace
