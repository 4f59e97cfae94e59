/*
 * Draws the host screen of the packaging line with cairo and Pango, and lays the component's
 * rendered window over it. paintHostScreen() works from the state alone and paints back to front:
 * background, title bar, conveyor, station boxes, status line, notice, fault arrow. Lengths scale
 * with the panel's width, and a right-to-left language mirrors the layout. paintComponentWindow()
 * is a separate step that has to come afterwards, or the background would cover the window.
 */
#include "ostrel-check/HostScreenPainter.h"

#include "backends/cairo/CairoHandles.h"
#include "backends/cairo/FormSnapshot.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>

namespace player {

namespace {

// The index picks from the text tables below and from each station's names, so all of them must
// keep the order German, English, Arabic. An unknown language falls back to German.
int languageIndex(const std::string& language) {
    return language == "en" ? 1 : language == "ar" ? 2 : 0;
}

const char* title(int language) {
    static const char* titles[] = {"Verpackungslinie – Maschine 2", "Packaging line – machine 2",
                                   "خط التعبئة – الآلة 2"};
    return titles[language];
}

const char* runningText(int language) {
    static const char* texts[] = {"Linie läuft", "Line running", "الخط يعمل"};
    return texts[language];
}

const char* stoppedText(int language) {
    static const char* texts[] = {"Stopp an", "Stopped at", "توقف عند"};
    return texts[language];
}

// Where x stands in the text: at its left edge, its middle or its right edge.
enum class Anchor { Left, Centre, Right };

// Draws one line of text with y at its vertical middle. Points are turned into pixels at 96 dpi,
// so 18 points give 24 pixels whatever resolution the surface reports.
void text(cairo_t* cr, const std::string& utf8, double x, double y, double points, bool bold, Anchor anchor) {
    platform::GObjectHandle<PangoLayout> handle(pango_cairo_create_layout(cr));
    PangoLayout* layout = handle.get();
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, points * PANGO_SCALE * 96.0 / 72.0);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font); // the layout keeps its own copy
    pango_font_description_free(font);
    pango_layout_set_text(layout, utf8.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // With x at 1220 and a text 60 pixels wide, Left starts at 1220, Centre at 1190 and Right at
    // 1160.
    double left = anchor == Anchor::Left ? x : anchor == Anchor::Centre ? x - w / 2.0 : x - w;
    cairo_move_to(cr, left, y - h / 2.0);
    pango_cairo_show_layout(cr, layout);
}

void roundedBox(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Starts a fresh path, otherwise cairo would join the current point to the first arc with a
    // line. The four arcs run clockwise from the top right corner, and cairo adds the straight
    // edges between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

} // namespace

void paintHostScreen(cairo_t* cr, const HostScreenState& s) {
    int language = languageIndex(s.language);
    // On a panel 640 pixels wide the unit is 0.5, which makes the title bar 28 pixels high instead
    // of 56.
    double unit = s.width / 1280.0; // sizes follow the panel's width
    bool mirrored = s.rightToLeft();
    // The line's texts start at the reading side, the clock stands at the other.
    double readingEdge = mirrored ? s.width - 20 * unit : 20 * unit;
    Anchor reading = mirrored ? Anchor::Right : Anchor::Left;

    cairo_set_source_rgb(cr, 0.16, 0.20, 0.26);
    cairo_paint(cr);

    // Title bar of the panel.
    cairo_set_source_rgb(cr, 0.08, 0.27, 0.45);
    cairo_rectangle(cr, 0, 0, s.width, 56 * unit);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    text(cr, title(language), readingEdge, 28 * unit, 18 * unit, true, reading);
    char clock[32];
    // The clock is in milliseconds and shown as minutes and seconds: 75000 gives 01:15. Minutes
    // are not wrapped at 60.
    std::snprintf(clock, sizeof clock, "%02lld:%02lld", static_cast<long long>(s.clock / 60000),
                  static_cast<long long>((s.clock / 1000) % 60));
    text(cr, clock, mirrored ? 60 * unit : s.width - 60 * unit, 28 * unit, 16 * unit, false, Anchor::Centre);

    // The conveyor: along the top row, down at the far end, back along the bottom row.
    const auto& stations = demoStations();
    // Stations go through the same functions as the fault arrow, so mirroring and rounding agree
    // and the arrow meets its box.
    auto stationX = [&](size_t i) { return static_cast<double>(arrowX(stations[i], s.width, mirrored)); };
    auto stationY = [&](size_t i) { return static_cast<double>(arrowY(stations[i], s.height)); };
    cairo_set_line_width(cr, 14 * unit);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.45, 0.48, 0.52);
    for (size_t i = 0; i < stations.size(); ++i) {
        double x = stationX(i), y = stationY(i);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);

    double boxW = 130 * unit, boxH = 70 * unit;
    // The boxes come after the conveyor and cover it where it passes through them.
    for (size_t i = 0; i < stations.size(); ++i) {
        double cx = stationX(i), cy = stationY(i);
        // While the line runs stoppedStation is -1, which matches no index, so every box is green.
        bool stopped = static_cast<int>(i) == s.stoppedStation;
        roundedBox(cr, cx - boxW / 2, cy - boxH / 2, boxW, boxH, 8 * unit);
        if (stopped)
            cairo_set_source_rgb(cr, 0.80, 0.16, 0.12);
        else
            cairo_set_source_rgb(cr, 0.20, 0.55, 0.30);
        // Keeps the path, so the outline below follows the same box.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.92, 0.94, 0.96);
        cairo_set_line_width(cr, 2 * unit);
        cairo_stroke(cr);
        text(cr, stations[i].name[language], cx, cy, 11 * unit, true, Anchor::Centre);
    }

    // Status line at the bottom.
    std::string status = runningText(language);
    if (s.stoppedStation >= 0)
        status = std::string(stoppedText(language)) + " " +
                 stations[static_cast<size_t>(s.stoppedStation)].name[language];
    cairo_set_source_rgb(cr, 0.10, 0.12, 0.15);
    cairo_rectangle(cr, 0, s.height - 44 * unit, s.width, 44 * unit);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, s.stoppedStation >= 0 ? 1.0 : 0.7, s.stoppedStation >= 0 ? 0.55 : 0.9, 0.4);
    text(cr, status, readingEdge, s.height - 22 * unit, 14 * unit, true, reading);

    if (!s.notice.empty()) {
        cairo_set_source_rgb(cr, 0.70, 0.10, 0.08);
        // Sits directly on the status line: it starts 80 units above the bottom, is 36 high and
        // ends at 44, where the status line begins.
        cairo_rectangle(cr, 0, s.height - 80 * unit, s.width, 36 * unit);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        text(cr, s.notice, readingEdge, s.height - 62 * unit, 14 * unit, true, reading);
    }

    // The fault arrow: its tip at the arrow position, pointing down at the station.
    if (s.stoppedStation >= 0) {
        // arrowY is the station's centre. Half the box height lifts the tip to the box's upper
        // edge, 35 pixels at a width of 1280, and the shape rises 80 units from there.
        double x = s.arrowX, y = s.arrowY - boxH / 2;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 22 * unit, y - 34 * unit);
        cairo_line_to(cr, x - 8 * unit, y - 34 * unit);
        cairo_line_to(cr, x - 8 * unit, y - 80 * unit);
        cairo_line_to(cr, x + 8 * unit, y - 80 * unit);
        cairo_line_to(cr, x + 8 * unit, y - 34 * unit);
        cairo_line_to(cr, x + 22 * unit, y - 34 * unit);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1.0, 0.85, 0.0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, 2 * unit);
        cairo_stroke(cr);
    }
}

// Nothing is drawn for a window that is not loaded or not visible. Positions are in twips: at 15
// twips per pixel a left of 1500 lands on pixel 100.
void paintComponentWindow(cairo_t* cr, platform::Form& window, float twipsPerPixelX, float twipsPerPixelY) {
    if (!window.isLoaded() || !window.visible()) return;
    platform::FormPixels pixels =
        platform::renderFormPixels(window, platform::PixelScale{twipsPerPixelX, twipsPerPixelY});
    platform::SurfaceHandle image(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height));
    cairo_surface_t* surface = image.get();
    // Cairo wants a flush before the pixels are written directly and a mark_dirty after, or it may
    // paint from outdated content.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels.height; ++y) {
        // The stride counts bytes and may exceed four per pixel, so the row is found on the byte
        // pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < pixels.width; ++x)
            row[x] = pixels.at(x, y) | 0xFF000000u; // the window is opaque
    }
    cairo_surface_mark_dirty(surface);
    // Rounding down to whole pixels keeps the image from being resampled between pixels; a
    // position left of or above the screen also rounds down, -1.3 to -2.
    cairo_set_source_surface(cr, surface, std::floor(window.left() / twipsPerPixelX),
                             std::floor(window.top() / twipsPerPixelY));
    cairo_paint(cr);
}

} // namespace player
