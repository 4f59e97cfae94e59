#pragma once
// Draws a form with cairo and pango: the fixed dialog frame, the form's background, then picture
// boxes, labels and images in creation order, each clipped to its box and its containers; nothing
// is filled where a picture box or label drawn later covers it. The window and the PNG snapshots
// both draw through it, so they show the same pixels.

#include "backends/cairo/CairoHandles.h"
#include "backends/cairo/TextLayouts.h"
#include "platform/toolkit/FormGeometry.h"
#include "platform/toolkit/Picture.h"

#include <cairo.h>
#include <pango/pango.h>

#include <map>
#include <memory>
#include <vector>

namespace platform {

class Image;
class KitLabel;

class FormPainter {
  public:
    explicit FormPainter(PixelScale scale);
    FormPainter(const FormPainter&) = delete;
    FormPainter& operator=(const FormPainter&) = delete;

    PixelScale scale() const { return m_scale; }
    double dotsPerInch() const;

    // Paints the part of the form inside clip onto cr, whose origin is the window's top left corner.
    void paint(cairo_t* cr, Form& form, const PixelRect& clip);

  private:
    // coveredLater: what the controls drawn after it cover; its background is not filled there.
    // rightInset: pixels of the box's right that right-aligned text keeps free.
    void paintLabel(cairo_t* cr, const KitLabel& label, const PixelRect& box, int rightInset,
                    const cairo_region_t* coveredLater);
    static int rightInset(const FormGeometry& geometry, const KitLabel& label, const PixelRect& box,
                          const PixelRect& seen);
    // shown: the part of the box the clip lets through.
    void paintImage(cairo_t* cr, const Image& image, const PixelRect& box, const PixelRect& shown);
    // What the control paints over completely within its box: nothing drawn before it shows there.
    PixelRect opaqueArea(const Control& control, const PixelRect& box);

    struct CachedPicture {
        std::weak_ptr<const std::vector<uint32_t>> pixels;
        SurfaceHandle surface;
        bool opaque{false}; // no pixel lets what lies under it through
    };
    // The picture as a premultiplied cairo surface, converted once per set of pixels (picture
    // objects loaded from the same file share theirs). Null when it has no pixels.
    const CachedPicture* surfaceFor(const Picture& picture);
    void forgetReleasedPictures();

    PixelScale m_scale;
    TextLayouts m_layouts;
    std::map<const std::vector<uint32_t>*, CachedPicture> m_pictures;
};

} // namespace platform
