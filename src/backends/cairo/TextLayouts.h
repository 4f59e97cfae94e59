#pragma once
// Label texts laid out and drawn, kept between paints and windows: a panel shows the same few
// captions stop after stop, and shaping and drawing their glyphs is most of what a label costs.
// One pango context per direction, so that a layout never has to be laid out again for the other.

#include "backends/cairo/CairoHandles.h"

#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

namespace platform {

struct FontChoice;

// Where a label's text goes in its box.
struct TextPlacement {
    int width;
    int height;
    int horizontal; // 0 left, 1 right (the paragraph runs right to left), 2 centre
    int vertical;   // 0 top, 1 middle, 2 bottom
    auto operator<=>(const TextPlacement&) const = default;
};

class TextLayouts {
  public:
    explicit TextLayouts(double dotsPerInch);

    // The text in that font drawn in a box of that size, placed there line by line: an A8 mask
    // that the text's colour is painted through at the box's corner. Glyphs land at the same
    // fractions of a pixel as when drawn on the target itself, since the box's corner is whole.
    // Null for a box without pixels.
    cairo_surface_t* mask(const std::string& text, const FontChoice& font, const TextPlacement& placement);

  private:
    // text, family, bold, size in pango units, right to left
    using Key = std::tuple<std::string, std::string, bool, int, bool>;
    struct Kept {
        GObjectHandle<PangoLayout> layout;
        std::map<TextPlacement, SurfaceHandle> masks;
    };
    // Past this many texts (or boxes of one text), they start afresh: captions change with stops
    // and languages, boxes with the panel's resolution.
    static constexpr std::size_t kMostKept = 128;
    static constexpr std::size_t kMostBoxes = 4;

    Kept& kept(const std::string& text, const FontChoice& font, bool rightToLeft);

    // The contexts are never updated from a cairo context: pango-cairo counts every update as a
    // change and would lay every kept layout out again. Every target is an image surface at the
    // identity transformation, for which the contexts' own options are all there is.
    std::array<GObjectHandle<PangoContext>, 2> m_contexts;
    std::map<Key, Kept> m_kept;
};

} // namespace platform
