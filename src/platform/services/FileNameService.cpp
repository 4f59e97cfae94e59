/*
 * Answers the late-bound "FullName" by converting its single argument to text and handing it to
 * the virtual fullName.
 */
#include "platform/services/FileNameService.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <cctype>

namespace platform {

Variant FileNameService::call(std::string_view name, std::span<Variant* const> arguments) {
    if (!isSameName(name, "FullName")) raise(kNotSupported);
    expectArgumentCount(arguments, 1);
    std::string relativeName;
    try {
        relativeName = toText(*arguments[0]);
    } catch (const Failure&) {
        // Null, which toText reports as 94, becomes a type mismatch here too.
        raise(kTypeMismatch);
    }
    return Variant(fullName(relativeName));
}

} // namespace platform
