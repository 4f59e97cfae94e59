#include "ostrel-check/DemoLine.h"

#include <cstddef>

namespace player {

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

std::vector<WordChange> wordChangesBetween(int64_t from, int64_t to) {
    std::vector<WordChange> changes;
    auto add = [&](int64_t at, int16_t current, int16_t trigger) {
        if (at >= from && at < to) changes.push_back({at, current, trigger});
    };
    eachCycleBetween(from, to, [&](int64_t start, int stop) {
        const DemoStop& s = demoStops()[static_cast<size_t>(stop)];
        add(start, s.current, s.trigger);
        add(start + kEasingAt, s.later, s.trigger);
        add(start + kClearedAt, 0, s.trigger);
    });
    return changes;
}

} // namespace player
