#pragma once
/// @file
/// The platform's dynamically typed value.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace platform {

class Dispatchable;

/// What a `Variant` holds.
enum class VariantType { Empty, Null, Integer, Long, Single, Double, String, Boolean, Object };

/// The platform's value of any type: what late-bound calls take and return, and what a variable
/// service reads.
class Variant {
  public:
    struct EmptyTag {};
    struct NullTag {};

    Variant() = default;
    static Variant empty() { return Variant(); }
    static Variant null();
    Variant(int16_t value) : m_value(value) {}
    Variant(int32_t value) : m_value(value) {}
    Variant(float value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(std::string value) : m_value(std::move(value)) {}
    Variant(const char* value) : m_value(std::string(value)) {}
    Variant(bool value) : m_value(value) {}
    Variant(std::shared_ptr<Dispatchable> value) : m_value(std::move(value)) {}

    VariantType type() const { return static_cast<VariantType>(m_value.index()); }
    bool isEmpty() const { return type() == VariantType::Empty; }
    bool isNull() const { return type() == VariantType::Null; }
    bool isNumeric() const;

    int16_t asInteger() const { return std::get<int16_t>(m_value); }
    int32_t asLong() const { return std::get<int32_t>(m_value); }
    float asSingle() const { return std::get<float>(m_value); }
    double asDouble() const { return std::get<double>(m_value); }
    const std::string& asString() const { return std::get<std::string>(m_value); }
    bool asBoolean() const { return std::get<bool>(m_value); }
    const std::shared_ptr<Dispatchable>& asObject() const {
        return std::get<std::shared_ptr<Dispatchable>>(m_value);
    }

    /// The numeric value of a numeric variant as double (Boolean true is -1).
    double numericValue() const;

    bool operator==(const Variant& other) const { return m_value == other.m_value; }

  private:
    std::variant<EmptyTag, NullTag, int16_t, int32_t, float, double, std::string, bool,
                 std::shared_ptr<Dispatchable>>
        m_value;

    friend bool operator==(EmptyTag, EmptyTag) { return true; }
    friend bool operator==(NullTag, NullTag) { return true; }
};

/// The platform's name of a type ("Integer" for `VariantType::Integer`).
const char* typeName(VariantType type);

} // namespace platform
