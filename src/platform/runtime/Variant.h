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
    /// The content of an Empty variant.
    struct EmptyTag {};
    /// The content of a Null variant.
    struct NullTag {};

    /// An Empty variant, as a variable that was never assigned holds.
    Variant() = default;
    /// An Empty variant.
    static Variant empty() { return Variant(); }
    /// A Null variant: a value known to be missing.
    static Variant null();
    /// @name Values of each type
    /// A variant holding `value`: Integer (16 bits), Long (32 bits), Single, Double, String
    /// (UTF-8), Boolean or Object (shared with whoever else holds it).
    /// @{
    Variant(int16_t value) : m_value(value) {}                  ///< Integer
    Variant(int32_t value) : m_value(value) {}                  ///< Long
    Variant(float value) : m_value(value) {}                    ///< Single
    Variant(double value) : m_value(value) {}                   ///< Double
    Variant(std::string value) : m_value(std::move(value)) {}   ///< String (UTF-8)
    Variant(const char* value) : m_value(std::string(value)) {} ///< String (UTF-8)
    Variant(bool value) : m_value(value) {}                     ///< Boolean
    /// Object, shared with whoever else holds it.
    Variant(std::shared_ptr<Dispatchable> value) : m_value(std::move(value)) {}
    /// @}

    /// The type it holds.
    VariantType type() const { return static_cast<VariantType>(m_value.index()); }
    /// True for an Empty variant.
    bool isEmpty() const { return type() == VariantType::Empty; }
    /// True for a Null variant.
    bool isNull() const { return type() == VariantType::Null; }
    /// True for Integer, Long, Single, Double and Boolean.
    bool isNumeric() const;

    /// @name The value, of exactly the type it holds
    /// Each throws `std::bad_variant_access` for another type; `platform/runtime/Conversions.h`
    /// converts as the platform does.
    /// @{
    int16_t asInteger() const { return std::get<int16_t>(m_value); }               ///< Integer
    int32_t asLong() const { return std::get<int32_t>(m_value); }                  ///< Long
    float asSingle() const { return std::get<float>(m_value); }                    ///< Single
    double asDouble() const { return std::get<double>(m_value); }                  ///< Double
    const std::string& asString() const { return std::get<std::string>(m_value); } ///< String
    bool asBoolean() const { return std::get<bool>(m_value); }                     ///< Boolean
    const std::shared_ptr<Dispatchable>& asObject() const {                        ///< Object
        return std::get<std::shared_ptr<Dispatchable>>(m_value);
    }
    /// @}

    /// The numeric value of a numeric variant as double (Boolean true is -1).
    double numericValue() const;

    /// The same type and the same value (objects: the same object).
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
