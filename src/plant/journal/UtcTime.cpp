/*
 * Converts between milliseconds since 1970 and ISO 8601 text, in UTC throughout. The parser moves
 * one position through the text with two small helpers, checks the form first and the calendar
 * afterwards, and accepts only text it has used up completely.
 */
#include "plant/journal/UtcTime.h"

#include <chrono>
#include <cstdio>

namespace platform {

int64_t systemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string utcText(int64_t milliseconds) {
    using namespace std::chrono;
    sys_time<std::chrono::milliseconds> at{std::chrono::milliseconds(milliseconds)};
    // Rounds down and not towards zero, so times before 1970 keep a positive time of day: -1 gives
    // 1969-12-31T23:59:59.999Z.
    sys_days day = floor<days>(at);
    year_month_day date{day};
    hh_mm_ss clock{at - day};
    // A four-digit year makes 24 characters and the closing null.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

namespace {

// Exactly `count` digits at `at`, moved past; nullopt when they are not there.
std::optional<int> digits(std::string_view text, size_t& at, size_t count) {
    // The position moves only on success, after all the digits are checked.
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += count;
    return value;
}

// Steps over the character if it is next, else leaves the position alone; this lets parseUtc use
// it for required and for optional parts.
bool take(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

} // namespace

std::optional<int64_t> parseUtc(std::string_view text) {
    size_t at = 0;
    auto y = digits(text, at, 4);
    if (!y || !take(text, at, '-')) return std::nullopt;
    auto mo = digits(text, at, 2);
    if (!mo || !take(text, at, '-')) return std::nullopt;
    auto d = digits(text, at, 2);
    if (!d) return std::nullopt;
    int h = 0, mi = 0, s = 0, ms = 0;
    if (take(text, at, 'T')) {
        auto hours = digits(text, at, 2);
        // An hour needs its minutes: "2026-12-25T17" is refused, while seconds may be left out.
        if (!hours || !take(text, at, ':')) return std::nullopt;
        auto minutes = digits(text, at, 2);
        if (!minutes) return std::nullopt;
        h = *hours;
        mi = *minutes;
        if (take(text, at, ':')) {
            auto seconds = digits(text, at, 2);
            if (!seconds) return std::nullopt;
            s = *seconds;
            if (take(text, at, '.')) {
                // ".5" is half a second: the digits are a fraction, to the millisecond.
                size_t from = at;
                // The first digit is worth 100 ms, the next 10, the last 1: ".12" gives 120. A
                // fourth digit is not read and makes the check of the end below fail.
                int scale = 100;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - from < 3) {
                    ms += (text[at] - '0') * scale;
                    scale /= 10;
                    ++at;
                }
                if (at == from) return std::nullopt;
            }
        }
    }
    // Optional, so the result is deliberately not looked at; without the Z the time is UTC as
    // well.
    take(text, at, 'Z');
    if (at != text.size()) return std::nullopt;
    using namespace std::chrono;
    year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    // ok() refuses days the calendar lacks, such as 2026-02-30. The digits cannot be negative, so
    // upper limits are enough; a leap second written as 60 is refused.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    auto time = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
    // "1970-01-02T00:00:01.5" gives 86400000 + 1000 + 500 = 86401500.
    return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

} // namespace platform
