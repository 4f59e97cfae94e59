/*
 * Turns captions into alpha masks through two levels of cache. kept finds or shapes the layout for
 * a text, font and direction; mask then finds or draws that layout in a box of the given size and
 * alignment. No layout width is set, so lines break only where the text itself does. Colour plays
 * no part in either key, so labels differing only in colour share a mask.
 */
#include "backends/cairo/TextLayouts.h"

#include "backends/cairo/TextOptions.h"
#include "platform/controls/FontObject.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace platform {

namespace {

// Adding half a unit rounds to the nearest pixel: at 1024 units a pixel, 1535 gives 1 and 1536
// gives 2.
int toPixels(int pangoUnits) {
    return (pangoUnits + PANGO_SCALE / 2) / PANGO_SCALE;
}

// Every line placed by hand: with automatic placement pango would align right-to-left lines
// itself.
void drawLines(cairo_t* cr, PangoLayout* layout, const TextPlacement& placement) {
    PangoRectangle whole;
    pango_layout_get_extents(layout, nullptr, &whole);
    int textHeight = toPixels(whole.height);
    int top = 0;
    // Text taller than its box gets a negative top: 30 pixels in 20 start at -5 when centred,
    // losing as much above as below, while bottom alignment cuts only the top.
    if (placement.vertical == 1) top += (placement.height - textHeight) / 2;
    if (placement.vertical == 2) top += placement.height - textHeight;

    PangoLayoutIter* lines = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(lines);
        PangoRectangle extent;
        pango_layout_line_get_extents(line, nullptr, &extent);
        int lineWidth = toPixels(extent.width);
        int left = 0;
        if (placement.horizontal == 1) left += placement.width - lineWidth;
        if (placement.horizontal == 2) left += (placement.width - lineWidth) / 2;
        // Baselines count from the layout's origin; taking off whole.y measures them from the top
        // of the text. They keep their fraction of a pixel, unlike top.
        double baseline =
            top + static_cast<double>(pango_layout_iter_get_baseline(lines) - whole.y) / PANGO_SCALE;
        // A line's logical box may not begin at zero, so its own offset is taken off to put its
        // edge at left.
        cairo_move_to(cr, left - static_cast<double>(extent.x) / PANGO_SCALE, baseline);
        pango_cairo_show_layout_line(cr, line);
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
}

} // namespace

TextLayouts::TextLayouts(double dotsPerInch)
    : m_contexts{GObjectHandle<PangoContext>(createTextContext(dotsPerInch)),
                 GObjectHandle<PangoContext>(createTextContext(dotsPerInch))} {
    pango_context_set_base_dir(m_contexts[0].get(), PANGO_DIRECTION_LTR);
    pango_context_set_base_dir(m_contexts[1].get(), PANGO_DIRECTION_RTL);
}

TextLayouts::Kept& TextLayouts::kept(const std::string& text, const FontChoice& font, bool rightToLeft) {
    PangoContext* context = m_contexts[rightToLeft ? 1 : 0].get();
    // Sizes below one point count as one. The whole number makes an exact key: 8.25 points become
    // 8448.
    const int size = static_cast<int>(std::max(1.0f, font.points) * PANGO_SCALE);
    Key key{text, font.family, font.bold, size, rightToLeft};
    auto found = m_kept.find(key);
    if (found != m_kept.end()) return found->second;

    // This destroys every layout along with its masks, so references and surfaces from earlier
    // calls are gone. It runs before the new entry is made, which therefore survives.
    if (m_kept.size() >= kMostKept) m_kept.clear();
    GObjectHandle<PangoLayout> made(pango_layout_new(context));
    // The direction is the context's: with automatic direction pango would pick it from the text.
    pango_layout_set_auto_dir(made.get(), FALSE);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_size(description, size);
    pango_layout_set_font_description(made.get(), description);
    pango_font_description_free(description);
    pango_layout_set_text(made.get(), text.c_str(), static_cast<int>(text.size()));
    return m_kept.emplace(std::move(key), Kept{std::move(made), {}}).first->second;
}

// The surface stays owned by the cache: use it before the next call, which may clear it, and do
// not destroy it.
cairo_surface_t* TextLayouts::mask(const std::string& text, const FontChoice& font,
                                   const TextPlacement& placement) {
    if (placement.width <= 0 || placement.height <= 0) return nullptr;
    // Only right alignment takes the right-to-left context; centred text is laid out left to
    // right.
    Kept& entry = kept(text, font, placement.horizontal == 1);
    auto found = entry.masks.find(placement);
    if (found != entry.masks.end()) return found->second.get();

    if (entry.masks.size() >= kMostBoxes) entry.masks.clear();
    SurfaceHandle made(cairo_image_surface_create(CAIRO_FORMAT_A8, placement.width, placement.height));
    // A failed surface is not kept, so the next call for this box tries again.
    if (cairo_surface_status(made.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    CairoHandle cr(cairo_create(made.get()));
    drawLines(cr.get(), entry.layout.get(), placement);
    cr.reset();
    cairo_surface_flush(made.get());
    return entry.masks.emplace(placement, std::move(made)).first->second.get();
}

} // namespace platform
