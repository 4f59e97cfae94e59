// The kit's services as a host registers them: file names, error messages and variables, with
// their faults switched on and off.

#include "FailureOf.h"
#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/RehearsedKit.h"
#include "platform/kit/HmiKit.h"
#include "platform/kit/KitFileNames.h"
#include "platform/services/FileNameService.h"
#include "platform/services/Host.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>

namespace {

using platform::Failure;
using platform::Variant;

// Calls go in through the registry or the rehearsal, and the tests then check what arrived in the
// kit itself. Each test gets a fresh set, so reports and call counts start at zero.
class KitServicesTest : public ::testing::Test {
  protected:
    // Through the rehearsal's decorators, which switch the kit's faults and count its calls.
    KitServicesTest() { rehearsal.registerServices(registry); }

    // Makes a new service instance for each call and invokes it by name with untyped arguments, so
    // argument conversion is part of what is tested. Reports from different instances still end up
    // in the one list of the kit.
    Variant errMessage(std::array<Variant, 5> arguments) {
        auto service = registry.create(platform::progid::kErrorMessages);
        return platform::callByName(*service, "ErrMessage", arguments);
    }

    // The order of these members matters: rehearsal is built from kit and faults, so both must be
    // declared before it, which also means they are destroyed after it.
    player::FaultSwitches faults;
    platform::HmiKit kit{"/srv/panel/pictures"};
    player::RehearsedKit rehearsal{kit, faults};
    platform::ComponentRegistry registry;
};

TEST(ResolveInFolder, MapsRelativeNamesIntoTheFolder) {
    struct {
        const char* folder;
        const char* name;
        const char* full;
    } cases[] = {
        {"/srv/pics", "Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif",
         "/srv/pics/Standard/OstrelHeader/OstrelHeader_Check_1_1280.gif"},
        {"/srv/pics/", "Standard/OstrelHeader/a.gif", "/srv/pics/Standard/OstrelHeader/a.gif"},
        {"/srv/pics", "a.gif", "/srv/pics/a.gif"},
        {"/srv/pics", "..a\\b..gif", "/srv/pics/..a/b..gif"},
        {"/srv/Bilder", "Überschrift.gif", "/srv/Bilder/Überschrift.gif"},
        {"relative/pics", "x\\y.gif", "relative/pics/x/y.gif"},
    };
    // Backslashes become slashes, and a folder ending in a slash does not get a second one. Dots
    // are refused just as a whole path part, so "..a" and "b..gif" pass as ordinary names. A
    // relative folder gives a relative result.
    for (const auto& c : cases)
        EXPECT_EQ(platform::resolveInFolder(c.folder, c.name), c.full) << c.name;
}

TEST(ResolveInFolder, RefusesNamesThatWouldLeaveTheFolder) {
    // Any ".." part is refused, even in "Standard/../x.gif", which would end up inside the folder.
    // Absolute names, colons, empty parts and a single dot are refused too. The last name is built
    // with an explicit length of 10 so that the zero byte and the ".txt" behind it stay in the
    // string.
    const std::string refused[] = {
        "",
        "..\\secret.gif",
        "Standard\\..\\..\\secret.gif",
        "Standard/../x.gif",
        "\\Windows\\x.gif",
        "/etc/passwd",
        "\\\\server\\share\\x.gif",
        "C:\\x",
        "C:x.gif",
        "a.gif:stream",
        "Standard\\\\x.gif",
        "Standard\\.\\x.gif",
        "Standard\\",
        ".",
        std::string("a.gif\0.txt", 10),
    };
    for (const std::string& name : refused) {
        auto failure = caughtFailure([&] { platform::resolveInFolder("/srv/pics", name); });
        ASSERT_TRUE(failure) << name;
        EXPECT_EQ(failure->number(), 52) << name;
        EXPECT_NE(failure->description().find("Bad file name or number"), std::string::npos);
    }
    // An empty folder is an error even when the name itself is fine.
    EXPECT_TRUE(caughtFailure([] { platform::resolveInFolder("", "a.gif"); }));
}

TEST_F(KitServicesTest, FileNamesCountEveryCallAndFollowTheFolder) {
    auto service = registry.createAs<platform::FileNameService>(platform::progid::kFileNames);
    EXPECT_EQ(service->fullName("Standard\\a.gif"), "/srv/panel/pictures/Standard/a.gif");
    // The folder is changed after the service was created, and the next call already uses it, so
    // the service must not keep a copy of the old one.
    kit.setPictureFolder("/other");
    std::array<Variant, 1> name{Variant("b.gif")};
    EXPECT_EQ(platform::callByName(*service, "FullName", name), Variant("/other/b.gif"));

    // The switch acts on the service that already exists, not just on ones created later.
    faults.switchOn("filenames.call");
    auto failure = caughtFailure([&] { service->fullName("b.gif"); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->source(), "HmiKitLib.KitFileNames");
    faults.switchOff("filenames.call");
    EXPECT_TRUE(caughtFailure([&] { service->fullName("..\\b.gif"); }));
    // The four are the direct call, the call by name, the one stopped by the switch and the
    // refused "..\\b.gif".
    EXPECT_EQ(rehearsal.fileNameCalls(), 4); // failed calls count too

    faults.switchOn("filenames.create");
    EXPECT_EQ(caughtFailure([&] { registry.create(platform::progid::kFileNames); })->number(), 429);
    // A creation that fails is not a call, so the count stays at four.
    EXPECT_EQ(rehearsal.fileNameCalls(), 4);
}

TEST_F(KitServicesTest, ErrMessageTakesFiveConvertibleArguments) {
    errMessage({int32_t(6), "Overflow", "XOstrelHeader_Check", "HoleAufloesung", true});
    // Every argument here needs converting: the text "13" becomes the number 13, the number 42
    // becomes text, Empty becomes an empty string and 0 becomes false.
    errMessage({"13", int16_t(42), Variant::empty(), "PosObjekt", int16_t(0)});
    ASSERT_EQ(kit.reports().size(), 2u);
    const platform::ErrorReport& first = kit.reports()[0];
    EXPECT_EQ(first.number, 6.0);
    EXPECT_EQ(first.description, "Overflow");
    EXPECT_EQ(first.source, "XOstrelHeader_Check");
    EXPECT_EQ(first.procedure, "HoleAufloesung");
    EXPECT_TRUE(first.firstReport);
    const platform::ErrorReport& second = kit.reports()[1];
    EXPECT_EQ(second.number, 13.0);
    EXPECT_EQ(second.description, "42");
    EXPECT_EQ(second.source, "");
    EXPECT_FALSE(second.firstReport);

    // Each row has one argument that cannot be converted and is otherwise valid, so the failure
    // can be pinned on that argument. Null is refused as a description, although Empty was
    // accepted as a source above.
    struct {
        const char* what;
        std::array<Variant, 5> arguments;
    } unconvertible[] = {
        {"number text", {"six", "d", "s", "p", true}},
        {"Null description", {6.0, Variant::null(), "s", "p", true}},
        {"first report text", {6.0, "d", "s", "p", "maybe"}},
    };
    for (auto& c : unconvertible) {
        auto failure = caughtFailure([&] { errMessage(c.arguments); });
        ASSERT_TRUE(failure) << c.what;
        EXPECT_EQ(failure->number(), platform::kTypeMismatch) << c.what;
    }
    auto service = registry.create(platform::progid::kErrorMessages);
    std::array<Variant, 4> four{6.0, "d", "s", "p"};
    EXPECT_TRUE(caughtFailure([&] { platform::callByName(*service, "ErrMessage", four); }));
    // An unknown method name fails with its own number, distinct from the type mismatch above.
    EXPECT_EQ(caughtFailure([&] { platform::callByName(*service, "Show", four); })->number(),
              platform::kNotSupported);
    // None of the failed calls left a partial report behind.
    EXPECT_EQ(kit.reports().size(), 2u);
}

TEST_F(KitServicesTest, ErrMessageFaults) {
    // Created before any switch is on, because the second half needs an instance that outlives the
    // creation fault.
    auto service = registry.create(platform::progid::kErrorMessages);
    faults.switchOn("errors.call");
    // The helper creates its own instance, which still works here because creation has a separate
    // switch; the failure comes from the call.
    auto failure = caughtFailure([&] { errMessage({6.0, "Overflow", "X", "PosObjekt", true}); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), platform::kObjectErrorBase + 2);
    EXPECT_EQ(failure->source(), "HmiKitLib.KitErrMessage");
    EXPECT_FALSE(failure->description().empty());
    faults.switchOff("errors.call");

    faults.switchOn("errors.create");
    EXPECT_EQ(caughtFailure([&] { registry.create(platform::progid::kErrorMessages); })->number(), 429);
    // An instance made before the fault still takes reports, into the same log.
    std::array<Variant, 5> arguments{6.0, "Overflow", "X", "PosObjekt", false};
    // The lower-case name still finds ErrMessage, so method names are matched without regard to
    // case.
    platform::callByName(*service, "errmessage", arguments);
    // One report, so the call that failed under the fault was not logged.
    EXPECT_EQ(kit.reports().size(), 1u);
}

TEST_F(KitServicesTest, VariablesCountReadsAndNameWhatIsUnknown) {
    kit.store().set("parameter<.aufloesung>", int32_t(1024));
    auto variables = rehearsal.variables();
    EXPECT_EQ(variables->read("parameter<.aufloesung>"), Variant(int32_t(1024)));
    std::array<Variant, 1> name{Variant("parameter<.aufloesung>")};
    EXPECT_EQ(platform::callByName(*variables, "Read", name), Variant(int32_t(1024)));

    // An unknown variable raises a failure that names it, where an empty value would hide a
    // misspelt name.
    auto unknown = caughtFailure([&] { variables->read("Ch-1.param_client<.arabisch>"); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->number(), platform::kObjectErrorBase + 1);
    EXPECT_EQ(unknown->description(),
              "Variable 'Ch-1.param_client<.arabisch>' is not known to the variable service");
    EXPECT_EQ(unknown->source(), "HmiKitLib.KitVariables");

    // Removing the variable affects the service already in hand: a name that could be read before
    // is now unknown.
    kit.store().unset("parameter<.aufloesung>");
    EXPECT_TRUE(caughtFailure([&] { variables->read("parameter<.aufloesung>"); }));

    // This one switch blocks both getting the service and reading through an instance obtained
    // earlier.
    faults.switchOn("variables");
    EXPECT_EQ(caughtFailure([&] { rehearsal.variables(); })->number(), 429);
    EXPECT_EQ(caughtFailure([&] { variables->read("x"); })->number(), 429);
    // Two successful reads, two of unknown variables and one stopped by the switch. The failed
    // attempt to get the service is not a read.
    EXPECT_EQ(rehearsal.variableReads(), 5);
}

} // namespace
