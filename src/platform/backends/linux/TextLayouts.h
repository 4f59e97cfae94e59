#pragma once
// Laid-out label texts, kept between paints and windows: a panel shows the same few captions stop
// after stop, and shaping them is most of what drawing a label costs. One pango context per
// direction, so that a layout never has to be laid out again for the other.

#include "platform/backends/linux/CairoHandles.h"

#include <pango/pango.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

namespace platform {

struct FontChoice;

class TextLayouts {
  public:
    explicit TextLayouts(double dotsPerInch);

    // The text in that font, as one paragraph in the direction given. For image surfaces at the
    // identity transformation, as the window's back buffer and the snapshots are: the contexts are
    // never updated from a cairo context, since pango-cairo counts every update as a change and
    // would lay every kept layout out again.
    PangoLayout* layout(const std::string& text, const FontChoice& font, bool rightToLeft);

  private:
    // text, family, bold, size in pango units, right to left
    using Key = std::tuple<std::string, std::string, bool, int, bool>;
    // Past this many, the layouts start afresh: captions change with stops and languages.
    static constexpr std::size_t kMostKept = 128;

    std::array<GObjectHandle<PangoContext>, 2> m_contexts;
    std::map<Key, GObjectHandle<PangoLayout>> m_layouts;
};

} // namespace platform
