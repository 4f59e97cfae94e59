/*
 * Answers property reads and writes by running the getter or setter stored in the table entry that
 * find returns. Both lookups walk the table in order of registration, so the first match wins, and
 * raise a failure when nothing matches.
 */
#include "platform/toolkit/Object.h"

#include "platform/runtime/Failure.h"

#include <cctype>

namespace platform {

Property& Object::find(std::string_view name) {
    for (Property& property : m_properties)
        if (isSameName(property.name, name)) return property;
    raise(kNotSupported);
}

// Identifier 0 marks entries reachable by name only, so asking for 0 matches nothing and fails.
Property& Object::find(int32_t dispatchId) {
    for (Property& property : m_properties)
        if (dispatchId != 0 && property.dispatchId == dispatchId) return property;
    raise(kNotSupported);
}

bool Object::hasProperty(std::string_view name) const {
    for (const Property& property : m_properties)
        if (isSameName(property.name, name)) return true;
    return false;
}

Variant Object::getProperty(std::string_view name) {
    return find(name).get();
}

void Object::setProperty(std::string_view name, const Variant& value) {
    Property& property = find(name);
    // Calling an empty std::function would throw bad_function_call, so a read-only property is
    // turned away first.
    if (!property.set) throw Failure(383, "Property is read-only");
    property.set(value);
}

Variant Object::getProperty(int32_t dispatchId) {
    return find(dispatchId).get();
}

void Object::setProperty(int32_t dispatchId, const Variant& value) {
    Property& property = find(dispatchId);
    if (!property.set) throw Failure(383, "Property is read-only");
    property.set(value);
}

} // namespace platform
