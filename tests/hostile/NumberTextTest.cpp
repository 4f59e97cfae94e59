// Numeric text at the edges, as the fuzzer met it: the conversions read it as the C library does
// and read back the text they write themselves.

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// Keeps refused text apart from text that reads as 0, which a bare double could not do.
std::optional<double> read(const std::string& text) {
    double value = 0;
    if (!platform::parseNumber(text, value)) return std::nullopt;
    return value;
}

TEST(NumberText, ReadsAsTheCLibraryReadsPlainDecimals) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // An exponent out of range is no error: "1e400" gives infinity and "1e-400" gives 0. A doubled
    // or misplaced sign is refused, even after a part that would read as a number.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1e+308", 1e308},         {"2.5E+2", 250.0},      {" +7e-1 ", 0.7},        {"1e-400", 0.0},
        {"-1e-400", -0.0},         {"1e400", kInfinity},   {"-1e400", -kInfinity},  {"0.0001e-330", 0.0},
        {"+-1", std::nullopt},     {"-+1", std::nullopt},  {"1e++5", std::nullopt}, {"1-2", std::nullopt},
        {"1e999e5", std::nullopt}, {"1e5-", std::nullopt}, {"1+e5", std::nullopt},  {"+", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> value = read(c.text);
        // Has to be an ASSERT: once both sides agree, a value on the left guarantees one on the
        // right, and *c.value below can be read.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (!value) continue;
        EXPECT_EQ(*value, *c.value);
        // -0.0 == 0.0 holds, so the comparison above cannot see a lost minus sign.
        EXPECT_EQ(std::signbit(*value), std::signbit(*c.value));
    }
}

TEST(NumberText, TheTextOfANumberReadsBackAsThatNumber) {
    // The list reaches from near the largest double down to 5e-324, the smallest positive one, and
    // includes an 18-digit number that shows whether enough digits are written.
    for (double number : {1e308, -1e308, 1e-300, 123456789012345678.0, 5e-324, -0.0}) {
        const std::string text = platform::toText(platform::Variant(number));
        SCOPED_TRACE(text);
        ASSERT_TRUE(read(text).has_value());
        EXPECT_EQ(*read(text), number);
    }
    // The exponent form has to work through toInteger as well, not only in parseNumber.
    EXPECT_EQ(platform::toInteger(platform::Variant("1E+2")), 100);
}

} // namespace
