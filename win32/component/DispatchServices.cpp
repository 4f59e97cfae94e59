/*
 * Forwards file-name and variable lookups to COM objects by calling their FullName and Read
 * methods by name, each with the given name as its single argument.
 */
#include "DispatchServices.h"

#include "platform/runtime/Conversions.h"

#include <array>

namespace win32 {

std::string DispatchFileNames::fullName(const std::string& relativeName) {
    std::array<platform::Variant, 1> arguments{platform::Variant(relativeName)};
    return platform::toText(platform::callByName(m_object, "FullName", arguments));
}

platform::Variant DispatchVariables::read(const std::string& name) {
    std::array<platform::Variant, 1> arguments{platform::Variant(name)};
    return platform::callByName(m_object, "Read", arguments);
}

} // namespace win32
