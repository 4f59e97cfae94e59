#pragma once
// Times of the journal: milliseconds since 1970 in UTC, written as ISO 8601 ("2026-12-25T17:10:56.123Z").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

int64_t systemMilliseconds();
std::string utcText(int64_t milliseconds);
// "2026-12-25", "2026-12-25T17:10", "2026-12-25T17:10:56" or with a fraction (".5", ".123") and
// "Z"; always UTC, each field with all its digits. Anything else: nullopt.
std::optional<int64_t> parseUtc(std::string_view text);

} // namespace platform
