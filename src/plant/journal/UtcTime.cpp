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
    sys_days day = floor<days>(at);
    year_month_day date{day};
    hh_mm_ss clock{at - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

std::optional<int64_t> parseUtc(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, used = 0;
    std::string copy(text);
    if (copy.ends_with("Z")) copy.pop_back();
    int fields = std::sscanf(copy.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used);
    if (fields != 3) return std::nullopt;
    std::string_view rest = std::string_view(copy).substr(static_cast<size_t>(used));
    if (!rest.empty()) {
        int more = 0;
        std::string tail(rest);
        if (std::sscanf(tail.c_str(), "T%2d:%2d%n", &h, &mi, &more) != 2) return std::nullopt;
        rest = rest.substr(static_cast<size_t>(more));
        if (!rest.empty()) {
            tail = std::string(rest);
            more = 0;
            if (std::sscanf(tail.c_str(), ":%2d%n", &s, &more) != 1) return std::nullopt;
            rest = rest.substr(static_cast<size_t>(more));
            if (!rest.empty()) {
                tail = std::string(rest);
                more = 0;
                if (std::sscanf(tail.c_str(), ".%3d%n", &ms, &more) != 1 ||
                    more != static_cast<int>(rest.size()))
                    return std::nullopt;
            }
        }
    }
    using namespace std::chrono;
    year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!date.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
    auto at = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
    return duration_cast<milliseconds>(at.time_since_epoch()).count();
}

} // namespace platform
