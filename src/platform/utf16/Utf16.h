#pragma once
// UTF-8 inside, UTF-16 at the Windows edge.

#include <string>
#include <string_view>

namespace platform {

std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);

} // namespace platform
