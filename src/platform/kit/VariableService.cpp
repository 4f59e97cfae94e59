/*
 * Answers late-bound calls by name: "Read", in any case, with one argument goes on to read(), and
 * other names are reported as not supported.
 */
#include "platform/kit/VariableService.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <cctype>

namespace platform {

namespace {
// Late-bound names ignore case, as the platform's dispatch does.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

Variant VariableService::call(std::string_view name, std::span<Variant* const> arguments) {
    if (!sameName(name, "Read")) raise(kNotSupported);
    expectArgumentCount(arguments, 1);
    std::string variable;
    // Only the conversion is guarded: its failure becomes a type mismatch, while failures from
    // read() below reach the caller unchanged.
    try {
        variable = toText(*arguments[0]);
    } catch (const Failure&) {
        raise(kTypeMismatch);
    }
    return read(variable);
}

} // namespace platform
