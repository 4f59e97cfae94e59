/*
 * Turns the fields of one parsed JSON line into typed values and throws a ScenarioError when a
 * field does not fit. The typed readers fetch their field through required, which checks that it
 * is there, and report a mismatch through wrongType. Overloads with a fallback use it only for an
 * absent field; one that is present with the wrong type still fails. scenarioValue does not need a
 * ScenarioLine, so it can also convert a value nested deeper in the JSON.
 */
#include "ostrel-check/ScenarioLine.h"

#include "ostrel-check/ScenarioText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace player {

// A field set to null counts as present, so it does not bring in a fallback.
bool ScenarioLine::has(std::string_view field) const {
    return m_object.contains(field);
}

void ScenarioLine::allowOnly(std::initializer_list<std::string_view> fields) const {
    // The JSON library keeps object keys sorted by default, so with several unknown fields the
    // error names the first in that order, not the first in the line.
    for (const auto& [name, value] : m_object.items()) {
        if (name == "op") continue;
        bool known = false;
        for (std::string_view field : fields)
            known = known || field == name;
        if (known) continue;
        std::string allowed;
        for (std::string_view field : fields)
            allowed += (allowed.empty() ? "" : ", ") + std::string(field);
        throw ScenarioError("unknown field '" + shortQuote(name) + "' in op '" + m_op + "'" +
                            (allowed.empty() ? " (it takes no fields)" : " (it takes " + allowed + ")"));
    }
}

// The reference points into the JSON object given to the constructor, which is itself held by
// reference, so that object must outlive both this line and the result.
const nlohmann::json& ScenarioLine::required(std::string_view field) const {
    auto found = m_object.find(field);
    if (found == m_object.end())
        throw ScenarioError("op '" + m_op + "' needs the field '" + std::string(field) + "'");
    return *found;
}

// Never returns, which is why the callers go on after their check without an else.
void ScenarioLine::wrongType(std::string_view field, std::string_view expected) const {
    throw ScenarioError("field '" + std::string(field) + "' of op '" + m_op + "' must be " +
                        std::string(expected));
}

std::string ScenarioLine::text(std::string_view field) const {
    const auto& value = required(field);
    if (!value.is_string()) wrongType(field, "a string");
    return value.get<std::string>();
}

std::string ScenarioLine::text(std::string_view field, std::string fallback) const {
    return has(field) ? text(field) : fallback;
}

float ScenarioLine::single(std::string_view field) const {
    const auto& value = required(field);
    if (!value.is_number()) wrongType(field, "a number");
    double number = value.get<double>();
    // The range is checked before the cast because converting a double beyond float's range is
    // undefined. So 1e39 is refused, while 0.1 passes and is rounded to a single.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        wrongType(field, "a number within the single-precision range");
    return static_cast<float>(number);
}

int64_t ScenarioLine::integer(std::string_view field, int64_t minimum, int64_t maximum) const {
    const auto& value = required(field);
    std::string range = "an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum);
    // The test is on how the number was written: 2 is an integer, but 2.0 and 2e0 are parsed as
    // floating point and refused.
    if (!value.is_number_integer()) wrongType(field, range);
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(maximum)) wrongType(field, range);
        return static_cast<int64_t>(number);
    }
    auto number = value.get<int64_t>();
    if (number < minimum || number > maximum) wrongType(field, range);
    return number;
}

int64_t ScenarioLine::integer(std::string_view field, int64_t minimum, int64_t maximum,
                              int64_t fallback) const {
    return has(field) ? integer(field, minimum, maximum) : fallback;
}

const nlohmann::json& ScenarioLine::object(std::string_view field) const {
    const auto& value = required(field);
    if (!value.is_object()) wrongType(field, "an object");
    return value;
}

const nlohmann::json& ScenarioLine::optionalArray(std::string_view field) const {
    // Static because a reference is returned; a local array would be gone by the time the caller
    // reads it.
    static const nlohmann::json kNone = nlohmann::json::array();
    if (!has(field)) return kNone;
    const auto& value = required(field);
    if (!value.is_array()) wrongType(field, "an array");
    return value;
}

platform::Variant ScenarioLine::value(std::string_view field) const {
    return scenarioValue(required(field), "field '" + std::string(field) + "' of op '" + m_op + "'");
}

platform::Variant scenarioValue(const nlohmann::json& value, std::string_view what) {
    // Integers are tested first because is_number is true for them as well and would turn each one
    // into a Double.
    if (value.is_number_integer()) {
        // Integer tokens keep their exact value as long as 32 bits hold it.
        if (value.is_number_unsigned()) {
            // The parser stores non-negative integers as unsigned, so the comparison is made
            // unsigned too. 2147483647 stays a 32-bit integer and 2147483648 becomes a Double;
            // beyond 2^53 a Double can no longer hold every integer exactly.
            auto number = value.get<uint64_t>();
            if (number <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                return platform::Variant(static_cast<int32_t>(number));
            return platform::Variant(static_cast<double>(number));
        }
        // Negative integers arrive here: -2147483648 still fits, -2147483649 becomes a Double.
        auto number = value.get<int64_t>();
        if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max())
            return platform::Variant(static_cast<int32_t>(number));
        return platform::Variant(static_cast<double>(number));
    }
    // Only numbers written with a fraction or exponent are left, so 5.0 gives a Double where 5
    // gives a 32-bit integer.
    if (value.is_number()) return platform::Variant(value.get<double>());
    if (value.is_string()) return platform::Variant(value.get<std::string>());
    if (value.is_boolean()) return platform::Variant(value.get<bool>());
    if (value.is_null()) return platform::Variant::null();
    // The order matters: contains must come before the lookup, since reading a missing key of a
    // const object is undefined. {"empty":false} or an object with a second key falls through to
    // the error.
    if (value.is_object() && value.size() == 1 && value.contains("empty") && value["empty"] == true)
        return platform::Variant::empty();
    throw ScenarioError(std::string(what) +
                        " must be a number, a string, true, false, null or {\"empty\":true}, not " +
                        shortQuote(value.dump()));
}

} // namespace player
