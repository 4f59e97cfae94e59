#pragma once
// The stop-diagnosis panel as plain drawing data: rectangles, colours, texts with their fonts and
// the lamp pictures as cairo surfaces, taken once from a shown window (PanelSceneOf.h) or read
// from a file (PanelSceneFile.h). drawPanelScene draws it with straight cairo and pango calls, no
// control model: the floor the window's start-up is measured against.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace linuxbench {

struct SceneRect {
    int x{0};
    int y{0};
    int width{0};
    int height{0};
};

struct PanelScene {
    struct Fill {
        SceneRect rect;
        uint32_t rgb;
    };
    struct Text {
        SceneRect clip; // what its panel shows of it
        SceneRect box;
        uint32_t backRgb;
        uint32_t foreRgb;
        std::string text;
        std::string family;
        bool bold;
        double points;
        int horizontal; // 0 left, 1 right, 2 centre
        int vertical;   // 0 top, 1 middle, 2 bottom
    };
    struct Lamp {
        SceneRect clip;
        int x;
        int y;
        std::string file; // the GIF it shows
        std::shared_ptr<cairo_surface_t> picture;
    };

    int left{0}; // where the window stands on the screen
    int top{0};
    int width{0};
    int height{0};
    SceneRect client;
    uint32_t clientRgb{0};
    double dotsPerInch{96};
    std::vector<Fill> panels;
    std::vector<Text> texts;
    std::vector<Lamp> lamps;
};

// Pixels 0xAARRGGBB, row by row, as a premultiplied cairo surface.
std::shared_ptr<cairo_surface_t> surfaceOfPixels(int width, int height, const std::vector<uint32_t>& argb);

// Draws the whole scene onto cr, whose origin is the window's top left corner.
void drawPanelScene(cairo_t* cr, const PanelScene& scene);

} // namespace linuxbench
