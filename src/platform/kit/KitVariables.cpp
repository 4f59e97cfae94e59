#include "platform/kit/KitVariables.h"

#include "platform/runtime/Failure.h"

namespace platform {

namespace {

// Out of the way of the read that succeeds: a status word is read twice a second.
[[noreturn, gnu::cold, gnu::noinline]] void unavailable() {
    throw Failure::standard(kCantCreateObject, kKitVariablesSource);
}

[[noreturn, gnu::cold, gnu::noinline]] void unknown(const std::string& name) {
    throw Failure(kObjectErrorBase + 1, "Variable '" + name + "' is not known to the variable service",
                  kKitVariablesSource);
}

} // namespace

Variant KitVariables::read(const std::string& name) {
    ++m_reads;
    if (m_faults.isOn("variables")) unavailable();
    auto found = m_values.find(std::string_view(name));
    if (found == m_values.end()) unknown(name);
    return found->second;
}

} // namespace platform
