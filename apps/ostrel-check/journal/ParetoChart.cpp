/*
 * Draws one downtime bar per first cause and a line of their cumulative share on a cairo image,
 * then saves it as a PNG. The scale comes from roomFor, then axisFor, which asks gridStep for a
 * round step. paretoAxisLabels repeats the scale sums and the grid loop of writeParetoChart, so a
 * change to one must be made in both. Shapes drawn later cover earlier ones, so the grid comes
 * first and the base line last. Bars stand in the order in which the causes are passed in; nothing
 * is sorted here.
 */
#include "ostrel-check/ParetoChart.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace player {

namespace {

constexpr int kWidth = 960, kHeight = 560;
constexpr double kLeft = 80, kRight = 70, kTop = 80, kBottom = 90;

struct Colour {
    double r, g, b;
};
constexpr Colour kInk{0.15, 0.15, 0.18}, kMuted{0.45, 0.45, 0.5}, kGrid{0.86, 0.87, 0.89},
    kBar{0.20, 0.42, 0.68}, kLine{0.85, 0.35, 0.10};

void ink(cairo_t* cr, Colour c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Text at (x, y): anchor 0 left, 0.5 centre, 1 right of x; wrapped into `width` when it is given.
void text(cairo_t* cr, const std::string& words, double x, double y, double size, double anchor,
          double width = -1, bool bold = false) {
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(pango_cairo_create_layout(cr),
                                                                   g_object_unref);
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> font(
        pango_font_description_from_string("DejaVu Sans"), pango_font_description_free);
    // An absolute size is in device units, so the text keeps its pixel size whatever resolution
    // pango assumes.
    pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(font.get(), PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_text(layout.get(), words.c_str(), -1);
    if (width > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
        pango_layout_set_height(layout.get(), -4); // at most four lines, then an ellipsis
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    // With a width the box is anchored and the text is centred inside it: width 100 and anchor 0.5
    // start the box 50 left of x. Without one the measured text itself is anchored.
    double left = width > 0 ? x - width * anchor : x - w * anchor;
    cairo_move_to(cr, left, y);
    pango_cairo_show_layout(cr, layout.get());
}

// A time for the title and the bars: whole minutes from two minutes on, else seconds with one
// decimal below ten seconds, so that short stops do not all read "0 s".
std::string seconds(double milliseconds) {
    // For example 4200 ms reads "4.2 s", 45000 ms "45 s" and 180000 ms "3 min".
    char out[32];
    double s = milliseconds / 1000.0;
    if (s >= 120)
        std::snprintf(out, sizeof out, "%.0f min", s / 60.0);
    else
        std::snprintf(out, sizeof out, s < 10 ? "%.1f s" : "%.0f s", s);
    return out;
}

// A round step for about five grid lines up to `top`.
double gridStep(double top) {
    // `top` must be above zero, since the logarithm of zero is not finite. With top 11.5, raw is
    // 2.3 and power 1, so 1 and 2 are too small and the step is 5.
    double raw = top / 5.0, power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    // Reached only when rounding in the logarithm leaves raw just above ten times the power.
    return 10 * power;
}

// The axis in seconds or minutes, its steps round in that unit and its labels with as many
// decimals as the step has, so that no two lines read the same.
struct Axis {
    double unit; // milliseconds per unit
    const char* name;
    double step; // milliseconds
    int decimals;
    std::string label(double milliseconds) const {
        char out[32];
        std::snprintf(out, sizeof out, "%.*f %s", decimals, milliseconds / unit, name);
        return out;
    }
};

Axis axisFor(double room) {
    // From two minutes of room on the axis counts in minutes. A room of 120000 ms is 2 min, which
    // gives a step of 0.5 min, kept as 30000 ms.
    Axis axis{room >= 120'000 ? 60'000.0 : 1000.0, room >= 120'000 ? "min" : "s", 0, 0};
    double step = gridStep(room / axis.unit);
    axis.step = step * axis.unit;
    // A step of 0.2 gives 0.699, rounded up to one decimal. The tiny subtraction keeps a rounding
    // error on an exact power of ten, such as 0.1, from adding a needless decimal.
    axis.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return axis;
}

// Room above the largest bar for its two labels.
double roomFor(double largest) {
    // The floor of one second keeps the scale above zero when there are no bars or all of them are
    // zero; gridStep and the divisions by `top` rely on that.
    return std::max(largest * 1.15, 1000.0);
}

} // namespace

std::vector<std::string> paretoAxisLabels(double largest) {
    Axis axis = axisFor(roomFor(largest));
    // The top is rounded up to a whole step. A largest bar of 10000 ms needs 11500 ms of room, the
    // step is 5000 ms and the labels run 0 s, 5 s, 10 s, 15 s.
    double top = std::ceil(roomFor(largest) / axis.step) * axis.step;
    std::vector<std::string> labels;
    // The half step of slack keeps the last label even if the repeated additions drift slightly
    // past the top.
    for (double v = 0; v <= top + axis.step / 2; v += axis.step)
        labels.push_back(axis.label(v));
    return labels;
}

std::string writeParetoChart(const std::string& file, const std::vector<platform::CauseFigures>& causes,
                             const ParetoTitle& title) {
    std::vector<platform::CauseFigures> bars;
    // A cause that was never first in a stop gets no bar, so it takes no slot and no part in the
    // total.
    for (const platform::CauseFigures& cause : causes)
        if (cause.first > 0) bars.push_back(cause);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    ink(cr, kInk);
    text(cr, "Downtime by first cause", kLeft, 14, 20, 0, -1, true);
    char line[160];
    std::snprintf(line, sizeof line, "%s: %d stops, %s standing", title.range.c_str(), title.stops,
                  seconds(static_cast<double>(title.downtime)).c_str());
    text(cr, line, kLeft, 42, 13, 0);

    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    const double bottom = kTop + plotH;
    double total = 0, largest = 0;
    for (const auto& bar : bars) {
        total += bar.firstShare;
        largest = std::max(largest, bar.firstShare);
    }
    double room = roomFor(largest);
    Axis axis = axisFor(room);
    double step = axis.step;
    double top = std::ceil(room / step) * step;

    // Grid, the downtime axis on the left, the cumulative share on the right.
    cairo_set_line_width(cr, 1);
    for (double v = 0; v <= top + step / 2; v += step) {
        // Cairo centres a line on its coordinate, so the half pixel makes a one-pixel line fill
        // one row instead of blurring over two.
        double y = std::round(bottom - v / top * plotH) + 0.5;
        ink(cr, kGrid);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kLeft + plotW, y);
        cairo_stroke(cr);
        ink(cr, kInk);
        text(cr, axis.label(v), kLeft - 8, y - 8, 12, 1);
    }
    // This scale is independent of the downtime axis: 100 % is the upper edge of the plot,
    // whatever `top` is.
    for (int p = 0; p <= 100; p += 20) {
        double y = bottom - p / 100.0 * plotH;
        std::snprintf(line, sizeof line, "%d %%", p);
        ink(cr, kLine);
        text(cr, line, kLeft + plotW + 8, y - 8, 12, 0);
    }
    if (bars.empty()) {
        ink(cr, kInk);
        text(cr, "No closed stops in this range.", kLeft + plotW / 2, kTop + plotH / 2 - 10, 16, 0.5);
    }

    // Without bars the slot is the whole plot, which avoids a division by zero.
    const double slot = bars.empty() ? plotW : plotW / static_cast<double>(bars.size());
    double cumulative = 0;
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < bars.size(); ++i) {
        const auto& bar = bars[i];
        double x = kLeft + slot * static_cast<double>(i);
        // Since `top` is at least 1.15 times the largest bar, a bar fills at most about 87 % of
        // the plot's 390 pixels. That leaves some 50 pixels above it for the two labels, which
        // start 34 and 18 pixels over the bar.
        double h = bar.firstShare / top * plotH;
        ink(cr, kBar);
        cairo_rectangle(cr, std::round(x + slot * 0.15), std::round(bottom - h), std::round(slot * 0.7),
                        std::round(h));
        cairo_fill(cr);
        ink(cr, kInk);
        text(cr, seconds(bar.firstShare), x + slot / 2, bottom - h - 34, 12, 0.5, -1, true);
        std::snprintf(line, sizeof line, "%d\u00D7 first", bar.first);
        ink(cr, kMuted);
        text(cr, line, x + slot / 2, bottom - h - 18, 11, 0.5);
        // The cause's own text, as the window shows it in the panel's language.
        ink(cr, kInk);
        text(cr, bar.text, x + slot / 2, bottom + 8, 12, 0.5, slot - 8);
        // Added before the point is made, so each point includes its own bar: shares of 60 and 40
        // give points at 60 % and 100 %. If all shares are zero, the points stay on the base line.
        cumulative += bar.firstShare;
        points.emplace_back(x + slot / 2, bottom - (total > 0 ? cumulative / total : 0) * plotH);
    }
    ink(cr, kLine);
    cairo_set_line_width(cr, 2.5);
    for (size_t i = 0; i < points.size(); ++i)
        (i == 0 ? cairo_move_to : cairo_line_to)(cr, points[i].first, points[i].second);
    cairo_stroke(cr);
    for (const auto& [x, y] : points) {
        cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    ink(cr, kInk);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, kLeft, bottom + 0.5);
    cairo_line_to(cr, kLeft + plotW, bottom + 0.5);
    cairo_stroke(cr);

    cairo_surface_flush(surface.get());
    // Cairo keeps an error on the object and turns later calls into no-ops, so a surface that
    // could not be created is also reported here, not only a failed write.
    cairo_status_t status = cairo_surface_write_to_png(surface.get(), file.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        return std::string("cannot write ") + file + ": " + cairo_status_to_string(status) +
               "; check that the folder exists and may be written";
    return {};
}

} // namespace player
