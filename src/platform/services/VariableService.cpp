/*
 * Turns a late-bound call into the typed read that a concrete service implements.
 */
#include "platform/services/VariableService.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <cctype>

namespace platform {

Variant VariableService::call(std::string_view name, std::span<Variant* const> arguments) {
    if (!isSameName(name, "Read")) raise(kNotSupported);
    expectArgumentCount(arguments, 1);
    std::string variable;
    try {
        variable = toText(*arguments[0]);
    } catch (const Failure&) {
        // Each conversion Failure reaches the caller as a type mismatch; failures of read itself
        // lie outside the try and pass unchanged.
        raise(kTypeMismatch);
    }
    return read(variable);
}

} // namespace platform
