// The platform's conversions on fuzzed text and numbers. Every conversion either gives a value or
// fails with one of the platform's own failures; conversions of one value agree with each other;
// a number's text reads back as that number; numeric text reads as the C library reads it.

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"
#include "platform/runtime/Variant.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using platform::Variant;

[[noreturn]] void fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "conversion fault: %s: %s\n", what, detail.c_str());
    std::abort();
}

template <class Convert> auto attempt(Convert convert) -> std::optional<decltype(convert())> {
    try {
        return convert();
    } catch (const platform::Failure& failure) {
        const int32_t number = failure.number();
        if (number != platform::kOverflow && number != platform::kTypeMismatch &&
            number != platform::kInvalidUseOfNull)
            fault("unexpected failure", std::to_string(number) + " " + failure.description());
        return std::nullopt;
    }
}

std::string shown(const Variant& value) {
    if (value.type() == platform::VariantType::String) return "\"" + value.asString() + "\"";
    char text[64];
    std::snprintf(text, sizeof text, "%s %.17g", platform::typeName(value.type()), value.numericValue());
    return text;
}

// Decimal text as the conversions take it: blanks, a sign, digits with at most one point, an
// exponent with a sign of its own, blanks. Its value is what strtod reads from it.
std::optional<double> referenceNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

void checkText(const std::string& text) {
    double parsed = 0;
    const bool accepted = platform::parseNumber(text, parsed);
    const std::optional<double> reference = referenceNumber(text);
    if (accepted != reference.has_value()) fault(accepted ? "accepted no number" : "refused a number", text);
    if (accepted && !(parsed == *reference && std::signbit(parsed) == std::signbit(*reference)))
        fault("read another value", text + " as " + std::to_string(parsed));
}

void checkConversions(const Variant& value) {
    const auto asDouble = attempt([&] { return platform::toDouble(value); });
    const auto asInteger = attempt([&] { return platform::toInteger(value); });
    const auto asLong = attempt([&] { return platform::toLong(value); });
    attempt([&] { return platform::toSingle(value); });
    attempt([&] { return platform::toBoolean(value); });
    const auto asText = attempt([&] { return platform::toText(value); });

    if (!asDouble && (asInteger || asLong)) fault("a whole number from no number", shown(value));
    if (asDouble) {
        const double rounded = std::nearbyint(*asDouble);
        if ((rounded >= -32768.0 && rounded <= 32767.0) != asInteger.has_value() ||
            (asInteger && *asInteger != rounded))
            fault("Integer disagrees with Double", shown(value));
        if ((rounded >= -2147483648.0 && rounded <= 2147483647.0) != asLong.has_value() ||
            (asLong && *asLong != rounded))
            fault("Long disagrees with Double", shown(value));
    }
    // The text of a number reads back as that very number.
    const bool number = value.isNumeric() && value.type() != platform::VariantType::Boolean;
    if (number && asText && asDouble) {
        double back = 0;
        if (!platform::parseNumber(*asText, back)) fault("its own text is no number", *asText);
        const bool same = value.type() == platform::VariantType::Single
                              ? static_cast<float>(back) == value.asSingle()
                              : back == *asDouble;
        if (!same) fault("its own text reads as another number", *asText);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkText(text);
    checkConversions(Variant(text));

    // The same bytes as numbers of every width the platform has.
    for (size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
        double number = 0;
        std::memcpy(&number, data + at, sizeof number);
        checkConversions(Variant(number));
        float single = 0;
        std::memcpy(&single, data + at, sizeof single);
        checkConversions(Variant(single));
        int32_t whole = 0;
        std::memcpy(&whole, data + at, sizeof whole);
        checkConversions(Variant(whole));
        checkConversions(Variant(static_cast<int16_t>(whole)));
    }
    checkConversions(Variant(size % 2 == 0));
    checkConversions(Variant::null());
    checkConversions(Variant());
    return 0;
}
