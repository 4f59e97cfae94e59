#include "ostrel-check/DemoController.h"

#include <cmath>

namespace player {

namespace {
// Within one cycle: the stop shows at once, the panel sends the stop's data right after, the
// causes fade halfway and are gone before the window closes.
constexpr int64_t kShowAt = 0;
constexpr int64_t kUpdateAt = 300;
constexpr int64_t kEasingAt = 2500;
constexpr int64_t kClearedAt = 4500;
constexpr int64_t kCloseAt = 6000;
} // namespace

const std::vector<Station>& demoStations() {
    static const std::vector<Station> stations{
        {{"Zuführung", "Feeder", "التغذية"}, 0.14, 0.30},
        {{"Former", "Former", "التشكيل"}, 0.38, 0.30},
        {{"Füller", "Filler", "التعبئة"}, 0.62, 0.30},
        {{"Waage", "Weigher", "الوزن"}, 0.86, 0.30},
        {{"Siegler", "Sealer", "الختم"}, 0.86, 0.78},
        {{"Schneider", "Cutter", "القطع"}, 0.62, 0.78},
        {{"Etikettierer", "Labeller", "الملصقات"}, 0.38, 0.78},
        {{"Palettierer", "Palletizer", "التكديس"}, 0.14, 0.78},
    };
    return stations;
}

const std::vector<DemoStop>& demoStops() {
    // Bits: 0 set-up, 1 end position, 2 positioned quick stop, 3 quick stop, 4 safety circuit,
    // 5 emergency stop circuit, 6 watchdog, 7 I/O.
    static const std::vector<DemoStop> stops{
        {1, 12, 1 << 3, (1 << 3) | (1 << 2), 1 << 3}, // left, top row: window right, bottom of the band
        {3, 31, 1 << 4, (1 << 4) | (1 << 5), 1 << 4}, // right, top row: window left, bottom
        {4, 44, 1 << 5, (1 << 5) | (1 << 4) | (1 << 7), 1 << 5}, // right, bottom row: left, top
        {7, 2, 1 << 1, (1 << 1) | (1 << 6), 1 << 1},             // left, bottom row: right, top
    };
    return stops;
}

namespace {

template <class Visit> void eachCycleBetween(int64_t from, int64_t to, Visit visit) {
    if (to <= from) return;
    int64_t first = from / kStopCycle;
    int64_t last = (to - 1) / kStopCycle;
    for (int64_t cycle = first; cycle <= last; ++cycle) {
        int stop = static_cast<int>(cycle % static_cast<int64_t>(demoStops().size()));
        visit(cycle * kStopCycle, stop);
    }
}

bool within(int64_t at, int64_t from, int64_t to) {
    return at >= from && at < to;
}

} // namespace

std::vector<HostAction> hostActionsBetween(int64_t from, int64_t to) {
    std::vector<HostAction> actions;
    eachCycleBetween(from, to, [&](int64_t start, int stop) {
        for (auto [kind, offset] :
             {std::pair{HostAction::Show, kShowAt}, std::pair{HostAction::Update, kUpdateAt},
              std::pair{HostAction::Close, kCloseAt}})
            if (within(start + offset, from, to)) actions.push_back({kind, start + offset, stop});
    });
    return actions;
}

std::vector<WordChange> wordChangesBetween(int64_t from, int64_t to) {
    std::vector<WordChange> changes;
    eachCycleBetween(from, to, [&](int64_t start, int stop) {
        const DemoStop& s = demoStops()[static_cast<size_t>(stop)];
        // The words change just before the host is told, as a controller publishes first.
        if (within(start, from, to)) changes.push_back({start, s.current, s.trigger});
        if (within(start + kEasingAt, from, to)) changes.push_back({start + kEasingAt, s.later, s.trigger});
        if (within(start + kClearedAt, from, to)) changes.push_back({start + kClearedAt, 0, s.trigger});
    });
    return changes;
}

int stopAt(int64_t at) {
    int64_t within = at % kStopCycle;
    if (within >= kCloseAt) return -1;
    return static_cast<int>((at / kStopCycle) % static_cast<int64_t>(demoStops().size()));
}

int arrowX(const Station& station, int width) {
    return static_cast<int>(std::lround(station.x * width));
}
int arrowY(const Station& station, int height) {
    return static_cast<int>(std::lround(station.y * height));
}

} // namespace player
