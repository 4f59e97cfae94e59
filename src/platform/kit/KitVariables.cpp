/*
 * Looks a value up by name in the hash table and returns a copy; an unknown name throws rather
 * than giving an empty value.
 */
#include "platform/kit/KitVariables.h"

#include "platform/runtime/Failure.h"

namespace platform {

Variant KitVariables::read(const std::string& name) {
    auto found = m_values.find(std::string_view(name));
    if (found == m_values.end())
        throw Failure(kObjectErrorBase + 1, "Variable '" + name + "' is not known to the variable service",
                      kKitVariablesSource);
    return found->second;
}

} // namespace platform
