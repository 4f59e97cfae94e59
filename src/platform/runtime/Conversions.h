#pragma once
// The platform's conversions. Each fails with the platform's failure exactly where the platform would.

#include "platform/runtime/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Nearest integer, an exact half to the even neighbour; 6 Overflow outside the 16-bit range.
int16_t toInteger(double value);
namespace detail {
int16_t toIntegerByNumber(const Variant& value);
}
// As above for any variant: Empty gives 0, Null fails with 94, numeric text (blanks around it
// allowed) is read as its number, other text and objects fail with 13.
inline int16_t toInteger(const Variant& value) {
    // A whole number in range needs no rounding and no call: a status word is read twice a second.
    if (value.type() == VariantType::Integer) return value.asInteger();
    if (value.type() == VariantType::Long && value.asLong() >= -32768 && value.asLong() <= 32767)
        return static_cast<int16_t>(value.asLong());
    return detail::toIntegerByNumber(value);
}

// The same rounding into the 32-bit range.
int32_t toLong(double value);
int32_t toLong(const Variant& value);

// A double as single precision; 6 Overflow when it does not fit (infinities and NaN included).
float toSingle(double value);
float toSingle(const Variant& value);
double toDouble(const Variant& value);

// Zero is False, any other number True, Empty False, "True"/"False" or numeric text as read;
// Null fails with 94, anything else with 13.
bool toBoolean(const Variant& value);

// Text of a variant: numbers in decimal, Booleans as "True"/"False", Empty as "".
std::string toText(const Variant& value);

// Decimal digits with a leading minus sign for a negative value and no blank.
std::string decimalText(int32_t value);

// Reads numeric text as the platform does; false when the text is no number.
bool parseNumber(std::string_view text, double& out);

// The text without the blanks and tabs before and after it.
std::string_view trimBlanks(std::string_view text);

// Floating-point steps that fail like the platform's: x / 0 is 11, 0 / 0 and an infinite or NaN
// result are 6.
double checkedDivide(double dividend, double divisor);
double checkedProduct(double a, double b);
double checkedSum(double a, double b);
double checkedDifference(double a, double b);

// Round towards minus infinity (the platform's Int), keeping the value a double.
double wholePartDown(double value);

} // namespace platform
