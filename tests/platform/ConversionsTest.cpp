// The platform's conversions and checked arithmetic: exactly where they fail, and with which number.

#include "platform/runtime/Conversions.h"
#include "FailureOf.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::Variant;

// The failure number of a statement, or 0 when it ran to its end.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Comparisons with NaN are false, so a range check written as "too small or too large" would let
// it through. The cases below make sure that it ends as an overflow.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The range is checked after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
// overflows, and -32768.5 goes to the even -32768 and still fits. Text that is no number is a type
// mismatch, "inf" included, while "1e400" is a number in form and so overflows.
TEST(Conversions, ToIntegerRoundsHalfToEvenAndFailsLikeThePlatform) {
    struct {
        const char* what;
        Variant value;
        int16_t expected;
        int32_t failure;
    } cases[] = {
        {"1023.5", 1023.5, 1024, 0},
        {"1024.5", 1024.5, 1024, 0},
        {"-2.5", -2.5, -2, 0},
        {"single 0.5", 0.5f, 0, 0},
        {"blanks around text", " 1024 ", 1024, 0},
        {"exponent text", "1e3", 1000, 0},
        {"Empty", Variant::empty(), 0, 0},
        {"True", true, -1, 0},
        {"-32768.5", -32768.5, -32768, 0},
        {"32767.4", 32767.4, 32767, 0},
        {"Null", Variant::null(), 0, platform::kInvalidUseOfNull},
        {"abc", "abc", 0, platform::kTypeMismatch},
        {"empty text", "", 0, platform::kTypeMismatch},
        {"inf text", "inf", 0, platform::kTypeMismatch},
        {"40000", int32_t(40000), 0, platform::kOverflow},
        {"32767.5", 32767.5, 0, platform::kOverflow},
        {"-32769", -32769.0, 0, platform::kOverflow},
        {"NaN", kNaN, 0, platform::kOverflow},
        {"inf", kInf, 0, platform::kOverflow},
        {"-inf", -kInf, 0, platform::kOverflow},
        {"huge text", "1e400", 0, platform::kOverflow},
    };
    for (const auto& c : cases) {
        int16_t result = 0;
        EXPECT_EQ(failureOf([&] { result = platform::toInteger(c.value); }), c.failure) << c.what;
        // A failing conversion assigns nothing, so the expected value of such a row has no meaning
        // and is not compared.
        if (c.failure == 0) {
            EXPECT_EQ(result, c.expected) << c.what;
        }
    }
}

// Long rounds like Integer: -0.5 goes to the even 0, and 2147483647.5 would become 2147483648, one
// more than a Long holds. Single takes the nearest value it has, and 1e39 lies beyond its largest,
// about 3.4e38.
TEST(Conversions, ToLongAndToSingleKeepTheirRanges) {
    EXPECT_EQ(platform::toLong(2147483647.4), 2147483647);
    EXPECT_EQ(platform::toLong(-0.5), 0);
    EXPECT_EQ(failureOf([] { platform::toLong(2147483647.5); }), platform::kOverflow);
    EXPECT_EQ(platform::toSingle(0.1), 0.1f);
    EXPECT_EQ(failureOf([] { platform::toSingle(1e39); }), platform::kOverflow);
    EXPECT_EQ(failureOf([] { platform::toSingle(kNaN); }), platform::kOverflow);
}

// Whatever is not zero is True, without rounding first: 0.25 would otherwise become 0 and be
// False. Text may be one of the two words, in either case and with blanks around it, or a number.
// Other text is a type mismatch.
TEST(Conversions, ToBoolean) {
    struct {
        const char* what;
        Variant value;
        bool expected;
        int32_t failure;
    } cases[] = {
        {"0", int16_t(0), false, 0},
        {"-1", int16_t(-1), true, 0},
        {"0.25", 0.25, true, 0},
        {"Empty", Variant::empty(), false, 0},
        {"text True", "True", true, 0},
        {"text false", " false ", false, 0},
        {"numeric text", "0", false, 0},
        {"numeric text 2", "2", true, 0},
        {"Null", Variant::null(), false, platform::kInvalidUseOfNull},
        {"yes", "yes", false, platform::kTypeMismatch},
    };
    for (const auto& c : cases) {
        bool result = false;
        EXPECT_EQ(failureOf([&] { result = platform::toBoolean(c.value); }), c.failure) << c.what;
        if (c.failure == 0) {
            EXPECT_EQ(result, c.expected) << c.what;
        }
    }
}

// Positive numbers get no leading blank for the sign. Empty gives empty text, but Null has no text
// and fails.
TEST(Conversions, DecimalTextAndTextOfVariants) {
    EXPECT_EQ(platform::decimalText(1280), "1280");
    EXPECT_EQ(platform::decimalText(-5), "-5");
    EXPECT_EQ(platform::decimalText(0), "0");
    EXPECT_EQ(platform::toText(true), "True");
    EXPECT_EQ(platform::toText(Variant::empty()), "");
    EXPECT_EQ(platform::toText(int16_t(1024)), "1024");
    EXPECT_EQ(failureOf([] { platform::toText(Variant::null()); }), platform::kInvalidUseOfNull);
}

// Zero divided by zero is an overflow, while another number divided by zero is a division by zero,
// whatever its sign.
TEST(Conversions, CheckedArithmeticFailsWhereThePlatformDoes) {
    EXPECT_EQ(platform::checkedDivide(1, 4), 0.25);
    EXPECT_EQ(failureOf([] { platform::checkedDivide(3, 0); }), platform::kDivisionByZero);
    EXPECT_EQ(failureOf([] { platform::checkedDivide(-3, 0); }), platform::kDivisionByZero);
    EXPECT_EQ(failureOf([] { platform::checkedDivide(0, 0); }), platform::kOverflow);
    // The quotient would be 1e616, far above the largest double of about 1.8e308. An infinite
    // result must become a failure and not be handed on.
    EXPECT_EQ(failureOf([] { platform::checkedDivide(1e308, 1e-308); }), platform::kOverflow);
    EXPECT_EQ(failureOf([] { platform::checkedProduct(1e308, 10); }), platform::kOverflow);
    EXPECT_EQ(failureOf([] { platform::checkedSum(kInf, 1); }), platform::kOverflow);
    // Rounds towards minus infinity: cutting off the fraction would give 0.
    EXPECT_EQ(platform::wholePartDown(-0.5), -1.0);
}

TEST(Failures, CarryThePlatformsDescriptions) {
    // The numbers are written out instead of using the platform's constants, so the table checks
    // number and text together, independently of those names.
    struct {
        int32_t number;
        const char* description;
    } cases[] = {{6, "Overflow"},
                 {11, "Division by zero"},
                 {13, "Type mismatch"},
                 {94, "Invalid use of Null"},
                 {340, "Control array element doesn't exist"},
                 {429, "ActiveX component can't create object"},
                 {438, "Object doesn't support this property or method"},
                 {481, "Invalid picture"}};
    for (const auto& c : cases) {
        platform::Failure failure = platform::Failure::standard(c.number, "Here");
        EXPECT_EQ(failure.number(), c.number);
        EXPECT_EQ(failure.description(), c.description);
        EXPECT_EQ(failure.source(), "Here");
    }
}

} // namespace
