/*
 * Paints a panel from plain data, back to front: the frame, the client area, the panels, the texts
 * and last the lamp pictures, so that each layer covers the one before. The helpers share one
 * cairo context and leave their colour set on it, so each drawing step sets its own source first.
 * surfaceOfPixels prepares pictures for the lamps by turning straight alpha into the premultiplied
 * form that cairo blends.
 */
#include "PanelScene.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace linuxbench {

namespace {

using PixelRect = SceneRect;

void setColor(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFFu) / 255.0, ((rgb >> 8) & 0xFFu) / 255.0,
                         (rgb & 0xFFu) / 255.0);
}

void fill(cairo_t* cr, const PixelRect& rect, uint32_t rgb) {
    setColor(cr, rgb);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr);
}

// cairo_clip can only shrink the current clip, so callers wrap this in cairo_save and
// cairo_restore; otherwise the next text or lamp would be cut to this one's area too.
void clipTo(cairo_t* cr, const PixelRect& rect) {
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
}

// The raised dialog frame: light over dark, highlight over shadow, then the face.
void drawFrame(cairo_t* cr, const PanelScene& scene) {
    constexpr uint32_t kTopLeft[] = {0xDFDFDF, 0xFFFFFF};
    constexpr uint32_t kBottomRight[] = {0x404040, 0x808080};
    constexpr uint32_t kFace = 0xC0C0C0;
    // The narrower of the left and top borders sets the number of rings. With the client at 3, 3
    // there are three: two shaded ones and one in the face colour.
    int rings = std::min(scene.client.x, scene.client.y);
    for (int i = 0; i < rings; ++i) {
        uint32_t light = i < 2 ? kTopLeft[i] : kFace;
        uint32_t dark = i < 2 ? kBottomRight[i] : kFace;
        int width = scene.width - 2 * i;
        int height = scene.height - 2 * i;
        // The light edges stop one pixel short, which leaves the top right and bottom left corners
        // to the dark ones. At width 100 the outer light line covers x 0 to 98.
        fill(cr, {i, i, width - 1, 1}, light);
        fill(cr, {i, i, 1, height - 1}, light);
        fill(cr, {i, scene.height - 1 - i, width, 1}, dark);
        fill(cr, {scene.width - 1 - i, i, 1, height}, dark);
    }
}

void drawText(cairo_t* cr, PangoContext* context, const PanelScene::Text& text) {
    fill(cr, text.box, text.backRgb);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, text.family.c_str());
    pango_font_description_set_weight(font, text.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Pango counts font sizes in 1/1024 point, so 8.25 points become 8448.
    pango_font_description_set_size(font, static_cast<int>(text.points * PANGO_SCALE));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.text.c_str(), static_cast<int>(text.text.size()));
    // Right and centre alignment need this width to align within; it also makes longer text wrap.
    pango_layout_set_width(layout, text.box.width * PANGO_SCALE);
    constexpr PangoAlignment kAlignments[] = {PANGO_ALIGN_LEFT, PANGO_ALIGN_RIGHT, PANGO_ALIGN_CENTER};
    // The scene's order is left, right, centre, unlike Pango's own enum, hence the table. The
    // value must be 0 to 2.
    pango_layout_set_alignment(layout, kAlignments[text.horizontal]);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    int top = text.box.y;
    // A 13 pixel text in a 20 pixel box starts 3 pixels down. Text taller than its box starts
    // above it, and the clip cuts it.
    if (text.vertical == 1) top += (text.box.height - textHeight) / 2;
    if (text.vertical == 2) top += text.box.height - textHeight;
    setColor(cr, text.foreRgb);
    cairo_move_to(cr, text.box.x, top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

} // namespace

std::shared_ptr<cairo_surface_t> surfaceOfPixels(int width, int height, const std::vector<uint32_t>& argb) {
    std::shared_ptr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                                             cairo_surface_destroy);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // argb must hold at least width * height values; its size is not checked.
            uint32_t pixel = argb[static_cast<std::size_t>(y * width + x)];
            uint32_t alpha = pixel >> 24;
            // Adding 127 rounds to the nearest value: channel 201 at alpha 128 gives 25855 / 255 =
            // 101, where plain division would give 100.
            auto premultiply = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
            row[x] = (alpha << 24) | (premultiply((pixel >> 16) & 0xFFu) << 16) |
                     (premultiply((pixel >> 8) & 0xFFu) << 8) | premultiply(pixel & 0xFFu);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

void drawPanelScene(cairo_t* cr, const PanelScene& scene) {
    drawFrame(cr, scene);
    fill(cr, scene.client, scene.clientRgb);
    for (const PanelScene::Fill& panel : scene.panels)
        fill(cr, panel.rect, panel.rgb);

    PangoContext* context = pango_cairo_create_context(cr);
    // Turns points into pixels: at 96 dots per inch, 9 points are 12 pixels.
    pango_cairo_context_set_resolution(context, scene.dotsPerInch);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    for (const PanelScene::Text& text : scene.texts) {
        cairo_save(cr);
        clipTo(cr, text.clip);
        drawText(cr, context, text);
        cairo_restore(cr);
    }
    g_object_unref(context);

    for (const PanelScene::Lamp& lamp : scene.lamps) {
        cairo_save(cr);
        clipTo(cr, lamp.clip);
        cairo_set_source_surface(cr, lamp.picture.get(), lamp.x, lamp.y);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

} // namespace linuxbench
