/*
 * Flattens a loaded form into plain drawing data, so the scene can be drawn later without the form
 * or its controls. One pass over the form's controls sorts picture boxes, labels and images into
 * separate lists. Form order therefore survives within a kind but not between kinds, and controls
 * of other types leave no trace.
 */
#include "PanelSceneOf.h"

#include "backends/cairo/ModelColor.h"
#include "platform/controls/FontObject.h"
#include "platform/controls/KitLabel.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/PictureBox.h"

#include <algorithm>
#include <map>

namespace linuxbench {

namespace {

SceneRect sceneRect(const platform::PixelRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

} // namespace

PanelScene panelSceneOf(platform::Form& form, platform::PixelScale scale) {
    platform::FormGeometry geometry(form, scale);
    PanelScene scene;
    scene.left = platform::twipsToPixels(form.left(), scale.twipsPerPixelX);
    scene.top = platform::twipsToPixels(form.top(), scale.twipsPerPixelY);
    scene.width = geometry.windowWidth();
    scene.height = geometry.windowHeight();
    scene.client = sceneRect(geometry.clientRect());
    scene.clientRgb = platform::screenColor(form.backColor());
    // A twip is 1/1440 inch, so 15 twips per pixel gives 96 dots per inch.
    scene.dotsPerInch = 1440.0 / static_cast<double>(scale.twipsPerPixelY);
    // Keyed by the address of the pixel data, so lamps showing the same picture share one surface;
    // the keys are used only during this call.
    std::map<const std::vector<uint32_t>*, std::shared_ptr<cairo_surface_t>> pictures;
    for (platform::Control* control : form.controls()) {
        if (!platform::FormGeometry::isDrawn(*control)) continue;
        platform::PixelRect shown = geometry.visibleRect(*control);
        if (shown.empty()) continue;
        platform::PixelRect box = geometry.controlRect(*control);
        if (auto* panel = dynamic_cast<platform::PictureBox*>(control)) {
            scene.panels.push_back({sceneRect(shown), platform::screenColor(panel->backColor())});
        } else if (auto* label = dynamic_cast<platform::KitLabel*>(control)) {
            platform::FontChoice font = platform::fontForClass(label->fontClass(), label->font());
            // The value packs a three by three grid, split below by / 3 and % 3: 5 gives 1 (right)
            // and 2 (bottom). Clamping keeps both parts within 0 to 2.
            int alignment = std::clamp<int>(label->alignment(), 0, 8);
            // The text box is as wide as the visible part but keeps the label's full height, so
            // clipping at the sides moves the text while clipping above or below only cuts it.
            scene.texts.push_back({sceneRect(shown),
                                   {shown.x, box.y, shown.width, box.height},
                                   platform::screenColor(label->backColor()),
                                   platform::screenColor(label->foreColor()),
                                   label->caption(),
                                   font.family,
                                   font.bold,
                                   std::max(1.0, static_cast<double>(font.points)),
                                   alignment / 3,
                                   alignment % 3});
        } else if (auto* image = dynamic_cast<platform::Image*>(control)) {
            const platform::Picture* shownPicture = image->picture().get();
            if (!shownPicture) continue;
            auto& picture = pictures[&shownPicture->pixels()];
            // A first lookup inserts an empty pointer, which is filled here once per picture.
            if (!picture)
                picture =
                    surfaceOfPixels(shownPicture->width(), shownPicture->height(), shownPicture->pixels());
            scene.lamps.push_back({sceneRect(shown), box.x, box.y, shownPicture->fileName(), picture});
        }
    }
    return scene;
}

} // namespace linuxbench
