// Values of every type and of absurd sizes in the two configuration variables and the two status
// words: the component goes on with ShowMe, Werte, ticks and CloseMe, and the window stays
// consistent. Nothing fails at the host; what cannot be used is reported or read as 0.

#include "ConsistentPanel.h"
#include "TestHost.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Variant;

// name ends up in the test's name, so it has to be unique and made of letters and digits.
struct HostileValue {
    const char* name;
    Variant value;
};

std::vector<HostileValue> hostileValues() {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // 1,048,576 digits: well-formed as a number, but far beyond the range of a double.
    const std::string megabyte(1 << 20, '7');
    // The text with the NUL is given its length of 5, or it would end after "12". Its literal is
    // split because "\034" in one piece would be read as a single octal escape.
    return {
        {"MegabyteOfDigits", Variant(megabyte)},
        {"MegabyteOfLetters", Variant(std::string(1 << 20, 'x'))},
        {"MegabyteOfBlanks", Variant(std::string(1 << 20, ' '))},
        {"TextWithNul", Variant(std::string("12\0"
                                            "34",
                                            5))},
        {"TextNaN", Variant("NaN")},
        {"TextHugeExponent", Variant("1e+308")},
        {"NaN", Variant(std::numeric_limits<double>::quiet_NaN())},
        {"PlusInfinity", Variant(kInfinity)},
        {"MinusInfinity", Variant(-kInfinity)},
        {"MinusZero", Variant(-0.0)},
        {"Huge", Variant(1e308)},
        {"MinusHuge", Variant(-1e308)},
        {"SingleNaN", Variant(std::numeric_limits<float>::quiet_NaN())},
        {"SingleInfinity", Variant(std::numeric_limits<float>::infinity())},
        {"LongBeyondInteger", Variant(int32_t(40000))},
        {"LongSmallest", Variant(std::numeric_limits<int32_t>::min())},
        {"IntegerSmallest", Variant(std::numeric_limits<int16_t>::min())},
        {"Empty", Variant::empty()},
        {"Null", Variant::null()},
        {"True", Variant(true)},
        {"False", Variant(false)},
        {"Object", Variant(std::make_shared<platform::Dispatchable>())},
        {"NoObject", Variant(std::shared_ptr<platform::Dispatchable>())},
    };
}

const std::string kAktuell = TestHost::word("aktuell");
const std::string kAusloeser = TestHost::word("ausloeser");
// The first two are variable names as the host knows them. The last two are short marks that the
// test exchanges for kAktuell and kAusloeser.
const char* const kVariables[] = {"parameter<.aufloesung>", "Ch-1.param_client<.arabisch>", "aktuell",
                                  "ausloeser"};

// A status word as the refresh takes it: what does not convert reads as 0.
int16_t wordOf(const Variant& value) {
    // Follows Timer_Timer, where the word stays 0 if the read or the conversion fails. Only
    // platform::Failure is caught, so any other exception still fails the test.
    try {
        return platform::toInteger(value);
    } catch (const platform::Failure&) {
        return 0;
    }
}

class HostileValues : public ::testing::TestWithParam<std::tuple<const char*, HostileValue>> {};

TEST_P(HostileValues, TheComponentGoesOnAndTheWindowStaysConsistent) {
    const std::string which = std::get<0>(GetParam());
    const Variant& value = std::get<1>(GetParam()).value;
    TestHost host;
    // The current-state word is 0, so a trigger word that cannot be read shows 0 either way.
    ShownWords words{0, 3};
    // Both words get known values first and one of them may then be overwritten, so the other
    // column still has a definite expectation. This has to happen before ShowMe, which reads them.
    host.setWords(words.aktuell, words.ausloeser);
    if (which == "aktuell") {
        host.set(kAktuell, value);
        words.aktuell = wordOf(value);
    } else if (which == "ausloeser") {
        host.set(kAusloeser, value);
        words.ausloeser = wordOf(value);
    } else {
        // A configuration variable does not touch the status words, so the lamps must still show 0
        // and 3 whatever the value does to the settings.
        host.set(which, value);
    }

    EXPECT_NO_THROW(host.call("ShowMe", 300, 200));
    EXPECT_TRUE(consistentPanel(host, words)) << "after ShowMe";
    // The timer goes on with the same values, so a bad one is met again at each tick and not just
    // at the opening.
    host.headless.advance(1500);
    EXPECT_TRUE(consistentPanel(host, words)) << "after three ticks";
    EXPECT_NO_THROW(host.call("Werte", 900, 700));
    EXPECT_TRUE(consistentPanel(host, words)) << "after Werte";
    EXPECT_NO_THROW(host.closeMe());
    // Closing unloads the window but the object can still be reached, which the second ShowMe
    // relies on.
    EXPECT_FALSE(host.window().isLoaded());
    // The words are unchanged, but the newly loaded window has no pictures yet; the lamps are
    // right only if the reload makes the refresh treat each of them as due.
    EXPECT_NO_THROW(host.call("ShowMe", 10, 10));
    host.headless.advance(500);
    EXPECT_TRUE(consistentPanel(host, words)) << "shown again";

    // The text after << is evaluated only if the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host.headless.messages().empty()) << host.headless.messages().front();
    // The counter and the reports have to agree: a fault that is counted but not reported, or the
    // reverse, shows up here.
    EXPECT_EQ(static_cast<size_t>(host.global().FehlerZaehler), host.reports().size());
}

std::string caseName(const ::testing::TestParamInfo<HostileValues::ParamType>& info) {
    std::string variable = std::get<0>(info.param);
    std::string name;
    // Drops what a test name may not contain: "parameter<.aufloesung>" with "NaN" becomes
    // "parameteraufloesung_NaN". The cast is needed because isalnum is undefined for negative char
    // values.
    for (char c : variable)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name + "_" + std::get<1>(info.param).name;
}

// Each of the four variables meets each of the 23 values, which makes 92 tests.
INSTANTIATE_TEST_SUITE_P(EveryVariable, HostileValues,
                         ::testing::Combine(::testing::ValuesIn(kVariables),
                                            ::testing::ValuesIn(hostileValues())),
                         caseName);

} // namespace
