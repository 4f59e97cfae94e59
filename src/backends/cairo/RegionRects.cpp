/*
 * Reads a cairo region out as pixel rectangles and adds such rectangles to one.
 */
#include "backends/cairo/RegionRects.h"

namespace platform {

// The rectangles do not overlap, and need not be those that were added: cairo merges and splits
// them. An empty region gives an empty vector.
std::vector<PixelRect> rectsOf(const RegionHandle& region) {
    int count = cairo_region_num_rectangles(region.get());
    std::vector<PixelRect> rects;
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t area;
        cairo_region_get_rectangle(region.get(), i, &area);
        rects.push_back({area.x, area.y, area.width, area.height});
    }
    return rects;
}

void addRect(RegionHandle& region, const PixelRect& rect) {
    cairo_rectangle_int_t area{rect.x, rect.y, rect.width, rect.height};
    cairo_region_union_rectangle(region.get(), &area);
}

} // namespace platform
