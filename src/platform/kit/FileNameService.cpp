/*
 * Answers the late-bound "FullName" by turning its single argument into text and handing it to
 * fullName, which a derived class such as KitFileNames supplies.
 */
#include "platform/kit/FileNameService.h"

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

Variant FileNameService::call(std::string_view name, std::span<Variant* const> arguments) {
    if (!sameName(name, "FullName")) raise(kNotSupported);
    expectArgumentCount(arguments, 1);
    std::string relativeName;
    // Only the conversion stands inside the try: a Failure from fullName, such as 52 for a refused
    // name, reaches the caller with its own number.
    try {
        relativeName = toText(*arguments[0]);
    } catch (const Failure&) {
        raise(kTypeMismatch);
    }
    return Variant(fullName(relativeName));
}

} // namespace platform
