#include "ostrel-check/DemoController.h"

#include <cmath>

namespace player {

namespace {
// Within one cycle: the stop shows at once, the panel sends the stop's data right after, and the
// window closes after the causes are gone.
constexpr int64_t kShowAt = 0;
constexpr int64_t kUpdateAt = 300;
constexpr int64_t kCloseAt = 6000;
} // namespace

std::vector<HostAction> hostActionsBetween(int64_t from, int64_t to) {
    std::vector<HostAction> actions;
    eachCycleBetween(from, to, [&](int64_t start, int stop) {
        for (auto [kind, offset] :
             {std::pair{HostAction::Show, kShowAt}, std::pair{HostAction::Update, kUpdateAt},
              std::pair{HostAction::Close, kCloseAt}})
            if (start + offset >= from && start + offset < to)
                actions.push_back({kind, start + offset, stop});
    });
    return actions;
}

int arrowX(const Station& station, int width, bool rightToLeft) {
    return static_cast<int>(std::lround((rightToLeft ? 1.0 - station.x : station.x) * width));
}
int arrowY(const Station& station, int height) {
    return static_cast<int>(std::lround(station.y * height));
}

} // namespace player
