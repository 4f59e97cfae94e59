// The error-message service's reports where people look: one line each on a stream.

#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/RehearsedKit.h"
#include "platform/kit/HmiKit.h"
#include "platform/runtime/Failure.h"
#include "platform/services/Host.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <regex>
#include <sstream>

namespace {

using platform::ErrorReport;
using platform::Variant;
using namespace std::chrono;

TEST(ReportLine, TimeSourceProcedureNumberDescriptionOnOneLine) {
    // What the rows pin down: month, day and milliseconds are padded with zeros (7 ms gives .007),
    // and the time is written as UTC. Carriage return, line feed and tab each turn into one space,
    // so "first\r\nsecond" has two spaces between its words. An empty source, procedure or
    // description becomes "-", and a number keeps its fraction, as 13.5 does.
    struct {
        sys_time<milliseconds> when;
        ErrorReport report;
        const char* line;
    } cases[] = {
        {sys_days{2026y / 12 / 22} + 15h + 10min + 56s + 123ms,
         {6, "Overflow", "XOstrelHeader_Check", "HoleAufloesung", true},
         "2026-12-22T15:10:56.123Z XOstrelHeader_Check HoleAufloesung: error 6: Overflow"},
        {sys_days{2027y / 1 / 5} + 3h + 4min + 5s + 7ms,
         {platform::kObjectErrorBase + 2, "first\r\nsecond\tthird", "HmiKitLib.KitErrMessage", "PosObjekt",
          false},
         "2027-01-05T03:04:05.007Z HmiKitLib.KitErrMessage PosObjekt: error -2147221502: first  second "
         "third"},
        {sys_days{2027y / 1 / 5}, {13.5, "", "", "", false}, "2027-01-05T00:00:00.000Z - -: error 13.5: -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::reportLine(c.report, c.when), c.line);
}

TEST(ReportLine, TheKitWritesEachReportItTakesWhileTheStreamIsSwitchedOn) {
    player::FaultSwitches faults;
    platform::HmiKit kit{"/srv/panel/pictures"};
    player::RehearsedKit rehearsal{kit, faults};
    platform::ComponentRegistry registry;
    // Registered through the rehearsal and not through the kit itself, so that the "errors.call"
    // fault can stop a call before the kit takes the report.
    rehearsal.registerServices(registry);
    auto service = registry.create(platform::progid::kErrorMessages);
    auto report = [&](std::array<Variant, 5> arguments) {
        // A call refused by the fault throws; that is expected here, and the checks at the end
        // show what became of it.
        try {
            platform::callByName(*service, "ErrMessage", arguments);
        } catch (const platform::Failure&) {
        }
    };

    std::ostringstream lines;
    kit.setReportSinks({&lines, false});
    report({int32_t(6), "Overflow", "XOstrelHeader_Check", "HoleAufloesung", true});
    faults.switchOn("errors.call");
    report({int32_t(11), "refused", "X", "PosObjekt", false});
    faults.switchOff("errors.call");
    report({int32_t(13), "Type mismatch", "XOstrelHeader_Check", "PosObjekt", false});
    // An empty set of sinks switches the writing off, but the kit goes on collecting reports.
    kit.setReportSinks({});
    report({int32_t(94), "after switching off", "X", "PosObjekt", false});

    const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
    // The pattern has to match the whole text, so a line for the refused report 11 or for the late
    // report 94 would fail the test.
    EXPECT_TRUE(std::regex_match(
        lines.str(), std::regex(time + "XOstrelHeader_Check HoleAufloesung: error 6: Overflow\n" + time +
                                "XOstrelHeader_Check PosObjekt: error 13: Type mismatch\n")))
        << lines.str();
    // Reports 6, 13 and 94 were taken; 11 was refused by the fault and counts neither here nor on
    // the stream.
    EXPECT_EQ(kit.reports().size(), 3u);
}

TEST(ReportLine, TheFileNameServiceTellsOncePerNameWhichNameItRefusedAndWhy) {
    platform::HmiKit kit{"/srv/panel/pictures"};
    platform::ComponentRegistry registry;
    kit.registerServices(registry);
    std::ostringstream lines;
    kit.setReportSinks({&lines, false});
    // Asks through the component interface, as a late-bound caller would. Refusals throw and are
    // swallowed, because this test is about the line they leave on the stream.
    auto ask = [&](const char* name) {
        // A second instance shares what the kit already told.
        auto service = registry.create(platform::progid::kFileNames);
        std::array<Variant, 1> arguments{Variant(std::string(name))};
        try {
            platform::callByName(*service, "FullName", arguments);
        } catch (const platform::Failure&) {
        }
    };
    ask("..\\secret.gif");
    ask("..\\secret.gif");
    ask("C:\\x.gif");
    ask("Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif"); // served: nothing to tell
    // The third time for this name, now with other names in between: remembering just the last
    // refusal would write a second line for it.
    ask("..\\secret.gif");

    const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
    const std::string refused = "HmiKitLib.KitFileNames FullName: error 52: Bad file name or number: ";
    // Two lines in the order of first refusal, and nothing else. The service's name, the procedure
    // and error 52 are the same in both; the description quotes the name as it was asked and gives
    // the reason.
    EXPECT_TRUE(std::regex_match(lines.str(),
                                 std::regex(time + refused +
                                            R"('\.\.\\secret\.gif' has an empty, '\.' or '\.\.' element\n)" +
                                            time + refused + R"('C:\\x\.gif' must not name a drive\n)")))
        << lines.str();
    // Told where people look, not reported to the component's error-message service.
    EXPECT_TRUE(kit.reports().empty());
}

} // namespace
