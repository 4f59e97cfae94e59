/*
 * Turns a Variant or its text into the number, truth value or text that is asked for, and runs
 * arithmetic that must end in a finite result. The Variant overloads get a double from numberOf,
 * which deals with Empty, Null, text and objects, then hand it to the double overloads, which
 * round and check the range. Text goes through parseNumber, which may yield an infinity;
 * checkedFinite then turns that into an overflow for the numeric conversions, while toBoolean
 * takes it as True. No state is kept between calls.
 */
#include "platform/runtime/Conversions.h"

#include "platform/runtime/Dispatchable.h"
#include "platform/runtime/Failure.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

double roundHalfEven(double value) {
    return std::nearbyint(value);
} // default rounding mode is to-even

double checkedFinite(double value) {
    if (!std::isfinite(value)) raise(kOverflow);
    return value;
}

double numberFromText(const std::string& text) {
    double value = 0;
    if (!parseNumber(text, value)) raise(kTypeMismatch);
    return value;
}

// The numeric meaning of any variant that has one; Null and objects fail as the platform does.
double numberOf(const Variant& value) {
    // raise never returns, so no case falls into the next. The default takes the five numeric
    // types, where Boolean True counts as -1, so toLong of True is -1.
    switch (value.type()) {
    case VariantType::Empty:
        return 0.0;
    case VariantType::Null:
        raise(kInvalidUseOfNull);
    case VariantType::String:
        return numberFromText(value.asString());
    case VariantType::Object:
        raise(kTypeMismatch);
    default:
        return value.numericValue();
    }
}

// For decimal text too far from 1 for a double: whether it lies beyond the largest one (or else
// below the smallest). The decimal exponent of its first significant digit tells.
bool beyondLargest(std::string_view text) {
    const size_t e = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, e);
    if (!mantissa.empty() && mantissa.front() == '-') mantissa.remove_prefix(1);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        constexpr long long kFar = 1'000'000'000;
        // from_chars leaves exponent at 0 when the digits do not fit a long long, so the error is
        // checked as well as the value. The cap keeps the later sum with leading from overflowing.
        if (error == std::errc::result_out_of_range || exponent > kFar) exponent = kFar;
        if (negative) exponent = -exponent;
    }
    const size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const size_t firstDigit = whole.find_first_not_of('0');
    long long leading = 0;
    if (firstDigit != std::string_view::npos) {
        // Power of ten of the first significant digit: in "1234.5" whole has 4 digits and
        // firstDigit is 0, so leading is 3.
        leading = static_cast<long long>(whole.size() - firstDigit) - 1;
    } else {
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
        // "0.001" has the fraction "001" with its first nonzero digit at index 2, so leading is
        // -3; with an exponent of -400 the sum is -403, hence too small.
        leading = -static_cast<long long>(fraction.find_first_not_of('0')) - 1;
    }
    return exponent + leading > 0;
}

} // namespace

std::string_view trimBlanks(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// out is written only on success, so the caller's value stays as it was when the text is rejected.
bool parseNumber(std::string_view text, double& out) {
    text = trimBlanks(text);
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1); // from_chars takes no plus sign in front
    // With the plus sign gone, "+-5" would otherwise be read as -5.
    if (text.empty() || (plus && text.front() == '-')) return false;
    // Only plain decimal notation, a sign in front or in the exponent: no "inf", "nan" or
    // hexadecimal floats from from_chars.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool exponentSign =
            (c == '+' || c == '-') && i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E');
        const bool allowed = std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' ||
                             c == 'E' || (c == '-' && i == 0) || exponentSign;
        if (!allowed) return false;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The character test lets "1.2.3" and "1e" through; from_chars stops before their end, so they
    // are rejected here. An out-of-range number still sets end behind its last character, so it
    // gets past this line.
    if (end != text.data() + text.size()) return false;
    if (error == std::errc::result_out_of_range) {
        // Too large is an infinity, too small a zero, as the C library reads them.
        const bool negative = text.front() == '-';
        const double magnitude = beyondLargest(text) ? std::numeric_limits<double>::infinity() : 0.0;
        out = negative ? -magnitude : magnitude;
        return true;
    }
    if (error != std::errc()) return false;
    out = value;
    return true;
}

int16_t toInteger(double value) {
    double rounded = roundHalfEven(checkedFinite(value));
    // The range is tested after rounding: 32767.5 goes to 32768 and fails, while -32768.5 goes to
    // -32768 and fits. The cast needs this test, since converting an out-of-range double is
    // undefined.
    if (rounded < -32768.0 || rounded > 32767.0) raise(kOverflow);
    return static_cast<int16_t>(rounded);
}

int16_t detail::toIntegerByNumber(const Variant& value) {
    return toInteger(numberOf(value));
}

int32_t toLong(double value) {
    double rounded = roundHalfEven(checkedFinite(value));
    if (rounded < -2147483648.0 || rounded > 2147483647.0) raise(kOverflow);
    return static_cast<int32_t>(rounded);
}

int32_t toLong(const Variant& value) {
    return toLong(numberOf(value));
}

float toSingle(double value) {
    checkedFinite(value);
    // The double itself is compared, so a value just above the largest float fails even where
    // rounding would bring it back.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) raise(kOverflow);
    return static_cast<float>(value);
}

float toSingle(const Variant& value) {
    return toSingle(numberOf(value));
}

double toDouble(const Variant& value) {
    return checkedFinite(numberOf(value));
}

bool toBoolean(const Variant& value) {
    switch (value.type()) {
    case VariantType::Empty:
        return false;
    case VariantType::Null:
        raise(kInvalidUseOfNull);
    case VariantType::Boolean:
        return value.asBoolean();
    case VariantType::Object:
        raise(kTypeMismatch);
    case VariantType::String: {
        std::string_view text = trimBlanks(value.asString());
        if (isSameName(text, "True")) return true;
        if (isSameName(text, "False")) return false;
        double number = 0;
        if (!parseNumber(text, number)) raise(kTypeMismatch);
        // Text too small for a double has been read as zero, so "1e-400" gives False.
        return number != 0.0;
    }
    default: {
        double number = value.numericValue();
        return number != 0.0; // NaN is not zero: True, as the platform reads it
    }
    }
}

std::string toText(const Variant& value) {
    switch (value.type()) {
    case VariantType::Empty:
        return {};
    case VariantType::Null:
        raise(kInvalidUseOfNull);
    case VariantType::String:
        return value.asString();
    case VariantType::Boolean:
        return value.asBoolean() ? "True" : "False";
    case VariantType::Object:
        raise(kTypeMismatch);
    case VariantType::Integer:
        return decimalText(value.asInteger());
    case VariantType::Long:
        return decimalText(value.asLong());
    case VariantType::Single: {
        char buffer[32];
        // Gives the shortest digits that read back as the same float. Going through double would
        // turn 0.1 into 0.10000000149011612.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value.asSingle());
        return std::string(buffer, result.ptr);
    }
    case VariantType::Double: {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value.asDouble());
        return std::string(buffer, result.ptr);
    }
    }
    return {};
}

std::string decimalText(int32_t value) {
    return std::to_string(value);
}

double checkedDivide(double dividend, double divisor) {
    // Tested before dividing, since 5 / 0 would give an infinity and be reported as an overflow.
    if (divisor == 0.0) raise(dividend == 0.0 ? kOverflow : kDivisionByZero);
    return checkedFinite(dividend / divisor);
}

double checkedProduct(double a, double b) {
    return checkedFinite(a * b);
}
double checkedSum(double a, double b) {
    return checkedFinite(a + b);
}
double checkedDifference(double a, double b) {
    return checkedFinite(a - b);
}

// -2.5 gives -3 and not -2; an infinity or NaN fails with an overflow first.
double wholePartDown(double value) {
    return std::floor(checkedFinite(value));
}

} // namespace platform
