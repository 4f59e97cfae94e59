#include "backends/cairo/FormPainter.h"

#include "backends/cairo/ModelColor.h"
#include "platform/controls/FontObject.h"
#include "platform/controls/KitLabel.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/PictureBox.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace platform {

namespace {

// The classic raised dialog frame, outside in: light and dark shadow, highlight and shadow, face.
struct FrameRing {
    uint32_t topLeft;
    uint32_t bottomRight;
};
constexpr FrameRing kFrameRings[] = {{0xDFDFDF, 0x404040}, {0xFFFFFF, 0x808080}};
constexpr uint32_t kFrameFace = 0xC0C0C0;

void setColor(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFFu) / 255.0, ((rgb >> 8) & 0xFFu) / 255.0,
                         (rgb & 0xFFu) / 255.0);
}

void fill(cairo_t* cr, int x, int y, int width, int height, uint32_t rgb) {
    if (width <= 0 || height <= 0) return;
    setColor(cr, rgb);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

void paintFrame(cairo_t* cr, const FormGeometry& geometry) {
    int width = geometry.windowWidth();
    int height = geometry.windowHeight();
    PixelRect client = geometry.clientRect();
    int rings = std::min(client.x, client.y);
    for (int i = 0; i < rings; ++i) {
        FrameRing ring = i < 2 ? kFrameRings[i] : FrameRing{kFrameFace, kFrameFace};
        int inner = width - 2 * i;
        int innerHeight = height - 2 * i;
        fill(cr, i, i, inner - 1, 1, ring.topLeft);
        fill(cr, i, i, 1, innerHeight - 1, ring.topLeft);
        fill(cr, i, height - 1 - i, inner, 1, ring.bottomRight);
        fill(cr, width - 1 - i, i, 1, innerHeight, ring.bottomRight);
    }
}

void unite(RegionHandle& region, const PixelRect& rect) {
    if (rect.empty()) return;
    cairo_rectangle_int_t area{rect.x, rect.y, rect.width, rect.height};
    cairo_region_union_rectangle(region.get(), &area);
}

// Fills the part of rect outside covered, within the clip.
void fillUncovered(cairo_t* cr, const PixelRect& rect, const cairo_region_t* covered, uint32_t rgb) {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // The clip is whole pixels here; cairo would otherwise run the region's every part through it.
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    PixelRect clip{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top)};
    PixelRect inside = rect.intersected(clip);
    if (inside.empty()) return;
    cairo_rectangle_int_t area{inside.x, inside.y, inside.width, inside.height};
    RegionHandle uncovered(cairo_region_create_rectangle(&area));
    cairo_region_subtract(uncovered.get(), covered);
    int count = cairo_region_num_rectangles(uncovered.get());
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        cairo_region_get_rectangle(uncovered.get(), i, &area);
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    }
    setColor(cr, rgb);
    cairo_fill(cr);
}

} // namespace

FormPainter::FormPainter(PixelScale scale) : m_scale(scale), m_layouts(dotsPerInch()) {}

double FormPainter::dotsPerInch() const {
    return 1440.0 / static_cast<double>(m_scale.twipsPerPixelY);
}

void FormPainter::paint(cairo_t* cr, Form& form, const PixelRect& clip) {
    FormGeometry geometry(form, m_scale);
    PixelRect area = clip.intersected(geometry.windowRect());
    if (area.empty()) return;
    forgetReleasedPictures();

    struct Drawn {
        Control* control;
        PixelRect box;  // its own, unclipped
        PixelRect seen; // what its containers show of it
        PixelRect shown;
        RegionHandle coveredLater; // by the opaque controls drawn after it
    };
    std::vector<Drawn> drawn;
    for (Control* control : form.controls()) {
        if (!FormGeometry::isDrawn(*control)) continue;
        PixelRect box = geometry.controlRect(*control);
        // Its containers only take from its box: most controls are out of a small repaint's way.
        if (box.intersected(area).empty()) continue;
        PixelRect seen = geometry.visibleRect(*control);
        PixelRect shown = seen.intersected(area);
        if (!shown.empty()) drawn.push_back({control, box, seen, shown, nullptr});
    }
    // What lies under an opaque control would only be painted over.
    RegionHandle covered(cairo_region_create());
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        it->coveredLater.reset(cairo_region_copy(covered.get()));
        unite(covered, opaqueArea(*it->control, it->box).intersected(it->shown));
    }

    cairo_save(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    PixelRect client = geometry.clientRect();
    // A repaint inside the frame, as a lamp's, leaves it alone.
    if (client.intersected(area) != area) paintFrame(cr, geometry);
    fillUncovered(cr, client, covered.get(), screenColor(form.backColor()));

    for (const Drawn& item : drawn) {
        cairo_rectangle_int_t shown{item.shown.x, item.shown.y, item.shown.width, item.shown.height};
        if (cairo_region_contains_rectangle(item.coveredLater.get(), &shown) == CAIRO_REGION_OVERLAP_IN)
            continue;
        Control* control = item.control;
        const PixelRect& box = item.box;
        // A lamp's repaint is its own box: the repaint's clip is already the control's.
        bool ownClip = item.shown != area;
        if (ownClip) {
            cairo_save(cr);
            cairo_rectangle(cr, shown.x, shown.y, shown.width, shown.height);
            cairo_clip(cr);
        }
        if (auto* panel = dynamic_cast<PictureBox*>(control))
            fillUncovered(cr, box, item.coveredLater.get(), screenColor(panel->backColor()));
        else if (auto* label = dynamic_cast<KitLabel*>(control)) {
            // Text aligns within the part of the label its containers show: a label wider than its
            // panel would otherwise put right-aligned (right-to-left) text out of sight.
            paintLabel(cr, *label, PixelRect{item.seen.x, box.y, item.seen.width, box.height},
                       rightInset(geometry, *label, box, item.seen), item.coveredLater.get());
        } else if (auto* image = dynamic_cast<Image*>(control))
            paintImage(cr, *image, box, item.shown);
        if (ownClip) cairo_restore(cr);
    }
    cairo_restore(cr);
}

int FormPainter::rightInset(const FormGeometry& geometry, const KitLabel& label, const PixelRect& box,
                            const PixelRect& seen) {
    // Right-aligned text in a label its container cuts on the right would stand flush against that
    // edge: it keeps the inset the label's left edge has in the container, as left-aligned text does.
    bool cutOnTheRight = seen.x + seen.width < box.x + box.width;
    bool rightAligned = label.alignment() >= 3 && label.alignment() <= 5;
    if (!rightAligned || !cutOnTheRight || !label.parent()) return 0;
    int inset = box.x - geometry.visibleRect(*label.parent()).x;
    return inset > 0 && inset < seen.width ? inset : 0;
}

void FormPainter::paintLabel(cairo_t* cr, const KitLabel& label, const PixelRect& box, int rightInset,
                             const cairo_region_t* coveredLater) {
    fillUncovered(cr, box, coveredLater, screenColor(label.backColor()));
    const std::string& text = label.caption();
    if (text.empty()) return;

    int alignment = label.alignment();
    if (alignment < 0 || alignment > 8) alignment = 0;
    // Right alignment is the right-to-left mirror of left: the paragraph runs right to left.
    TextPlacement placement{box.width - rightInset, box.height, alignment / 3, alignment % 3};
    cairo_surface_t* mask = m_layouts.mask(text, fontForClass(label.fontClass(), label.font()), placement);
    if (!mask) return;
    setColor(cr, screenColor(label.foreColor()));
    cairo_mask_surface(cr, mask, box.x, box.y);
}

PixelRect FormPainter::opaqueArea(const Control& control, const PixelRect& box) {
    // Picture boxes and labels fill all they show with one colour.
    if (dynamic_cast<const PictureBox*>(&control) || dynamic_cast<const KitLabel*>(&control)) return box;
    // An image covers only where its picture lies, and only where no pixel is transparent: a lamp
    // on a panel leaves the panel's colour under it unpainted.
    const auto* image = dynamic_cast<const Image*>(&control);
    if (!image || !image->picture()) return {};
    const CachedPicture* cached = surfaceFor(*image->picture());
    if (!cached || !cached->opaque) return {};
    return box.intersected({box.x, box.y, image->picture()->width(), image->picture()->height()});
}

void FormPainter::paintImage(cairo_t* cr, const Image& image, const PixelRect& box, const PixelRect& shown) {
    if (!image.picture()) return;
    const CachedPicture* cached = surfaceFor(*image.picture());
    if (!cached) return;
    cairo_set_source_surface(cr, cached->surface.get(), box.x, box.y);
    if (!cached->opaque) return cairo_paint(cr);
    // On a dense output the picture is scaled: its edge pixels, sampled against the transparent
    // outside, would come out half transparent and draw a dark line round each lamp.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // Nothing to blend: pixman copies the rows instead of weighing each pixel against the one
    // under it. Where the clip reaches beyond the picture, a narrower one keeps the source's
    // transparent outside off the buffer.
    PixelRect picture{box.x, box.y, image.picture()->width(), image.picture()->height()};
    bool narrower = picture.intersected(shown) != shown;
    cairo_save(cr);
    if (narrower) {
        cairo_rectangle(cr, picture.x, picture.y, picture.width, picture.height);
        cairo_clip(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

const FormPainter::CachedPicture* FormPainter::surfaceFor(const Picture& picture) {
    const std::shared_ptr<const std::vector<uint32_t>>& shared = picture.sharedPixels();
    auto found = m_pictures.find(shared.get());
    // The address alone could be that of a newer buffer in the memory of a released one.
    if (found != m_pictures.end() && found->second.pixels.lock() == shared) return &found->second;

    int width = picture.width();
    int height = picture.height();
    if (width <= 0 || height <= 0) return nullptr;
    SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    const std::vector<uint32_t>& pixels = picture.pixels();
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::size_t at =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            uint32_t argb = at < pixels.size() ? pixels[at] : 0;
            uint32_t alpha = argb >> 24;
            opaque = opaque && alpha == 0xFFu;
            // cairo wants the colour already multiplied by its alpha.
            auto premultiply = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
            row[x] = (alpha << 24) | (premultiply((argb >> 16) & 0xFFu) << 16) |
                     (premultiply((argb >> 8) & 0xFFu) << 8) | premultiply(argb & 0xFFu);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    CachedPicture& cached = m_pictures[shared.get()];
    cached = CachedPicture{shared, std::move(surface), opaque};
    return &cached;
}

void FormPainter::forgetReleasedPictures() {
    std::erase_if(m_pictures, [](const auto& entry) { return entry.second.pixels.expired(); });
}

} // namespace platform
