/*
 * Hands out pango layouts from a map keyed by everything that affects them here: text, family,
 * weight, size and direction. A miss builds the layout on the context of its direction and stores
 * it; a hit costs only the lookup.
 */
#include "platform/backends/linux/TextLayouts.h"

#include "platform/backends/linux/TextOptions.h"
#include "platform/kit/FontObject.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace platform {

TextLayouts::TextLayouts(double dotsPerInch)
    : m_contexts{GObjectHandle<PangoContext>(createTextContext(dotsPerInch)),
                 GObjectHandle<PangoContext>(createTextContext(dotsPerInch))} {
    pango_context_set_base_dir(m_contexts[0].get(), PANGO_DIRECTION_LTR);
    pango_context_set_base_dir(m_contexts[1].get(), PANGO_DIRECTION_RTL);
}

PangoLayout* TextLayouts::layout(const std::string& text, const FontChoice& font, bool rightToLeft) {
    PangoContext* context = m_contexts[rightToLeft ? 1 : 0].get();
    // Sizes below one point are raised to 1, and the integer makes an exact key: 8.25 points
    // become 8.25 * 1024 = 8448.
    const int size = static_cast<int>(std::max(1.0f, font.points) * PANGO_SCALE);
    Key key{text, font.family, font.bold, size, rightToLeft};
    auto found = m_layouts.find(key);
    if (found != m_layouts.end()) return found->second.get();

    // The map owns the layouts, so a pointer returned earlier must not be used after a later call,
    // which may empty the map here.
    if (m_layouts.size() >= kMostKept) m_layouts.clear();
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
    return m_layouts.emplace(std::move(key), std::move(made)).first->second.get();
}

} // namespace platform
