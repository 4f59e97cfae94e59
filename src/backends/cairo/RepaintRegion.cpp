/*
 * Gathers the dirty part of a window until take hands it over as rectangles. A changed control
 * dirties both the place noted for it in m_shown and its present one. While the whole window is
 * dirty the notes are only marked stale, and the next take renews them. A resize has to come
 * first: until then the size is zero and invalidate clips everything away.
 */
#include "backends/cairo/RepaintRegion.h"

#include "backends/cairo/RegionRects.h"
#include "platform/toolkit/Form.h"

#include <utility>

namespace platform {

namespace {

// Walks up from the parent, so a control is not inside itself; controlChanged handles the control
// separately.
bool isInside(const Control& control, const Control& container) {
    for (const Control* up = control.parent(); up; up = up->parent())
        if (up == &container) return true;
    return false;
}

} // namespace

RepaintRegion::RepaintRegion() : m_dirty(cairo_region_create()) {}

void RepaintRegion::resize(int width, int height) {
    m_width = width;
    m_height = height;
    m_shown.clear();
    invalidateAll();
}

void RepaintRegion::invalidate(const PixelRect& rect) {
    PixelRect inside = rect.intersected({0, 0, m_width, m_height});
    if (inside.empty()) return;
    addRect(m_dirty, inside);
}

void RepaintRegion::invalidateAll() {
    m_shownStale = true;
    invalidate({0, 0, m_width, m_height});
}

void RepaintRegion::controlChanged(Form& form, const Control& control, PixelScale scale) {
    // The next draw paints everything and notes where each control stands: as the window is set
    // up, before its first draw, that is every change.
    cairo_rectangle_int_t whole{0, 0, m_width, m_height};
    if (cairo_region_contains_rectangle(m_dirty.get(), &whole) == CAIRO_REGION_OVERLAP_IN) {
        m_shownStale = true;
        return;
    }
    FormGeometry geometry(form, scale);
    invalidateControl(control, geometry);
    for (Control* other : form.controls()) {
        if (isInside(*other, control)) invalidateControl(*other, geometry);
    }
}

void RepaintRegion::invalidateControl(const Control& control, const FormGeometry& geometry) {
    PixelRect now = FormGeometry::isDrawn(control) ? geometry.visibleRect(control) : PixelRect{};
    // try_emplace leaves an existing entry alone, so shown->second is still the old place. A
    // control moved from x 10 to x 50 dirties both spots; one just hidden has an empty new place,
    // which invalidate drops, and dirties only the old.
    auto [shown, first] = m_shown.try_emplace(&control, now);
    if (!first) invalidate(shown->second);
    invalidate(now);
    shown->second = now;
}

bool RepaintRegion::empty() const {
    return cairo_region_is_empty(m_dirty.get());
}

std::vector<PixelRect> RepaintRegion::take(Form& form, PixelScale scale) {
    RegionHandle dirty(std::exchange(m_dirty, RegionHandle(cairo_region_create())));
    // A change to a few controls noted theirs already: a lamp's repaint need not walk the form.
    if (m_shownStale) {
        FormGeometry geometry(form, scale);
        for (Control* control : form.controls()) {
            // A control that is not drawn keeps any older note, which at worst repaints a little
            // more when it next changes.
            if (FormGeometry::isDrawn(*control)) m_shown[control] = geometry.visibleRect(*control);
        }
        m_shownStale = false;
    }
    return rectsOf(dirty);
}

} // namespace platform
