#pragma once
// One scenario line as its op reads it: typed access to the fields, and a ScenarioError naming
// the field for a field that is missing, unknown or of the wrong type.

#include "platform/runtime/Variant.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace player {

// A malformed scenario line; the player adds the file name and line number.
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScenarioLine {
  public:
    ScenarioLine(const nlohmann::json& object, std::string op) : m_object(object), m_op(std::move(op)) {}

    const std::string& op() const { return m_op; }

    // Fails on the first field that is neither "op" nor one of these.
    void allowOnly(std::initializer_list<std::string_view> fields) const;

    bool has(std::string_view field) const;
    std::string text(std::string_view field) const;
    std::string text(std::string_view field, std::string fallback) const;
    // Any finite JSON number that fits a single.
    float single(std::string_view field) const;
    // A JSON integer within [minimum, maximum].
    int64_t integer(std::string_view field, int64_t minimum, int64_t maximum) const;
    int64_t integer(std::string_view field, int64_t minimum, int64_t maximum, int64_t fallback) const;
    const nlohmann::json& object(std::string_view field) const;
    // The array, or an empty one when the field is absent.
    const nlohmann::json& optionalArray(std::string_view field) const;
    // A value as the scenario format writes one (see scenarioValue).
    platform::Variant value(std::string_view field) const;

  private:
    const nlohmann::json& required(std::string_view field) const;
    [[noreturn]] void wrongType(std::string_view field, std::string_view expected) const;

    const nlohmann::json& m_object;
    std::string m_op;
};

// A number (an integer token that fits 32 bits: Long; any other number: Double), a string, true
// or false (Boolean), null (Null) or {"empty":true} (Empty). `what` names the value in the error.
platform::Variant scenarioValue(const nlohmann::json& value, std::string_view what);

} // namespace player
