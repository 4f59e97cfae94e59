/*
 * Makes a pango context from pango-cairo's default font map and gives it a resolution and fixed
 * font options.
 */
#include "backends/cairo/TextOptions.h"

#include <pango/pangocairo.h>

namespace platform {

PangoContext* createTextContext(double dotsPerInch) {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // pango-cairo assumes 96 dpi unless told otherwise.
    pango_cairo_context_set_resolution(context, dotsPerInch);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    // The context took its own copy of the options, so this one can go; the returned context is
    // the caller's to unref.
    cairo_font_options_destroy(options);
    return context;
}

} // namespace platform
