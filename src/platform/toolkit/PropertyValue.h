#pragma once
// How a property's C++ type travels in a Variant, once per type: what a getter returns becomes
// the Variant that access by name answers, and a Variant written by name becomes what the setter
// takes, with the platform's conversions and their failures.

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Dispatchable.h"
#include "platform/runtime/Failure.h"
#include "platform/runtime/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

template <class T> struct PropertyValue;

template <> struct PropertyValue<float> {
    static Variant toVariant(float value) { return Variant(value); }
    static float fromVariant(const Variant& value) { return toSingle(value); }
};

template <> struct PropertyValue<int16_t> {
    static Variant toVariant(int16_t value) { return Variant(value); }
    static int16_t fromVariant(const Variant& value) { return toInteger(value); }
};

template <> struct PropertyValue<int32_t> {
    static Variant toVariant(int32_t value) { return Variant(value); }
    static int32_t fromVariant(const Variant& value) { return toLong(value); }
};

// Colours: the platform keeps them in a Long, 0x800000nn for system colours reading negative.
template <> struct PropertyValue<uint32_t> {
    static Variant toVariant(uint32_t value) { return Variant(static_cast<int32_t>(value)); }
    static uint32_t fromVariant(const Variant& value) { return static_cast<uint32_t>(toLong(value)); }
};

template <> struct PropertyValue<bool> {
    static Variant toVariant(bool value) { return Variant(value); }
    static bool fromVariant(const Variant& value) { return toBoolean(value); }
};

template <> struct PropertyValue<std::string> {
    static Variant toVariant(const std::string& value) { return Variant(value); }
    static std::string fromVariant(const Variant& value) { return toText(value); }
};

// An object the property holds: Empty while it holds none; only an object of the property's own
// class (or Nothing) can be written, anything else is a type mismatch.
template <class T> struct PropertyValue<std::shared_ptr<T>> {
    static Variant toVariant(const std::shared_ptr<T>& value) {
        return value ? Variant(std::shared_ptr<Dispatchable>(value)) : Variant();
    }
    static std::shared_ptr<T> fromVariant(const Variant& value) {
        if (value.isEmpty()) return nullptr;
        if (value.type() != VariantType::Object) raise(kTypeMismatch);
        auto object = std::dynamic_pointer_cast<T>(value.asObject());
        if (value.asObject() && !object) raise(kTypeMismatch);
        return object;
    }
};

} // namespace platform
