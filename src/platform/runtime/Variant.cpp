/*
 * Tells which variants count as numbers and gives their value as a double, names the types, and
 * builds the Null variant.
 */
#include "platform/runtime/Variant.h"

namespace platform {

Variant Variant::null() {
    Variant v;
    v.m_value = NullTag{};
    return v;
}

bool Variant::isNumeric() const {
    switch (type()) {
    case VariantType::Integer:
    case VariantType::Long:
    case VariantType::Single:
    case VariantType::Double:
    case VariantType::Boolean:
        return true;
    default:
        return false;
    }
}

double Variant::numericValue() const {
    switch (type()) {
    case VariantType::Integer:
        return asInteger();
    case VariantType::Long:
        return asLong();
    case VariantType::Single:
        return asSingle();
    case VariantType::Double:
        return asDouble();
    case VariantType::Boolean:
        return asBoolean() ? -1.0 : 0.0;
    // Empty, Null, text and objects give 0 without a failure, so a caller that must tell them from
    // a real zero checks the type first, as numberOf in Conversions.cpp does.
    default:
        return 0.0;
    }
}

const char* typeName(VariantType type) {
    switch (type) {
    case VariantType::Empty:
        return "Empty";
    case VariantType::Null:
        return "Null";
    case VariantType::Integer:
        return "Integer";
    case VariantType::Long:
        return "Long";
    case VariantType::Single:
        return "Single";
    case VariantType::Double:
        return "Double";
    case VariantType::String:
        return "String";
    case VariantType::Boolean:
        return "Boolean";
    case VariantType::Object:
        return "Object";
    }
    // Reached only by a value cast from outside the enumeration; the switch covers each named
    // type.
    return "?";
}

} // namespace platform
