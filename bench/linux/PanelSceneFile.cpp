/*
 * Saves a panel scene as text and rebuilds it, one record a line, each led by a word that names
 * its kind. The reader takes fields in exactly the order the writer puts them out, so a change to
 * one side needs the same change to the other. Pictures are not stored, only their file names;
 * reading decodes those GIF files into surfaces again. Failures on either side are thrown as
 * runtime errors.
 */
#include "PanelSceneFile.h"

#include <gif_lib.h>

#include <fstream>
#include <iomanip>
#include <map>
#include <stdexcept>

namespace linuxbench {

namespace {

std::ostream& operator<<(std::ostream& out, const SceneRect& rect) {
    return out << rect.x << ' ' << rect.y << ' ' << rect.width << ' ' << rect.height;
}
std::istream& operator>>(std::istream& in, SceneRect& rect) {
    return in >> rect.x >> rect.y >> rect.width >> rect.height;
}

// The first image of the file on its logical screen, transparent where it says so.
std::shared_ptr<cairo_surface_t> decodeGif(const std::string& file) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif) throw std::runtime_error("cannot open the picture " + file);
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        DGifCloseFile(gif, &error);
        throw std::runtime_error("cannot decode the picture " + file);
    }
    const SavedImage& image = gif->SavedImages[0];
    // An image's own colour table goes before the screen's. With neither, no pixel is set and the
    // picture stays fully transparent.
    const ColorMapObject* colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    // Stays in force if the image has no graphics control block. A plain zero would make palette
    // index 0 transparent instead.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &control);
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    std::vector<uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const GifImageDesc& place = image.ImageDesc;
    for (int row = 0; row < place.Height; ++row) {
        for (int column = 0; column < place.Width; ++column) {
            int x = place.Left + column;
            int y = place.Top + row;
            // Source rows are as wide as the image, target rows as the screen: for a 10-wide image
            // at left 2, top 1 on a 35-wide screen, row 1, column 3 reads index 13 and writes
            // pixel 2 * 35 + 5 = 75.
            int index = image.RasterBits[row * place.Width + column];
            if (x >= width || y >= height || index == control.TransparentColor || !colours ||
                index >= colours->ColorCount)
                continue;
            const GifColorType& colour = colours->Colors[index];
            argb[static_cast<std::size_t>(y * width + x)] =
                0xFF000000u | (uint32_t{colour.Red} << 16) | (uint32_t{colour.Green} << 8) | colour.Blue;
        }
    }
    // Only now, as the image and colour table point into the GIF's own memory.
    DGifCloseFile(gif, &error);
    return surfaceOfPixels(width, height, argb);
}

} // namespace

void writePanelScene(const PanelScene& scene, const std::string& path) {
    std::ofstream out(path);
    out << "window " << scene.left << ' ' << scene.top << ' ' << scene.width << ' ' << scene.height << '\n';
    out << "client " << scene.client << ' ' << scene.clientRgb << ' ' << scene.dotsPerInch << '\n';
    for (const PanelScene::Fill& fill : scene.panels)
        out << "fill " << fill.rect << ' ' << fill.rgb << '\n';
    // Quoting keeps captions and names with spaces, quotes or line breaks in one piece for the
    // reader.
    for (const PanelScene::Text& text : scene.texts)
        out << "text " << text.clip << ' ' << text.box << ' ' << text.backRgb << ' ' << text.foreRgb << ' '
            << std::quoted(text.text) << ' ' << std::quoted(text.family) << ' ' << text.bold << ' '
            << text.points << ' ' << text.horizontal << ' ' << text.vertical << '\n';
    for (const PanelScene::Lamp& lamp : scene.lamps)
        out << "lamp " << lamp.clip << ' ' << lamp.x << ' ' << lamp.y << ' ' << std::quoted(lamp.file)
            << '\n';
    // Flushing brings out buffered write errors; a file that could not be opened also ends up
    // here.
    if (!out.flush()) throw std::runtime_error("cannot write the panel scene to " + path);
}

PanelScene readPanelScene(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the panel scene " + path);
    PanelScene scene;
    std::map<std::string, std::shared_ptr<cairo_surface_t>> pictures;
    std::string kind;
    while (in >> kind) {
        if (kind == "window") {
            in >> scene.left >> scene.top >> scene.width >> scene.height;
        } else if (kind == "client") {
            in >> scene.client >> scene.clientRgb >> scene.dotsPerInch;
        } else if (kind == "fill") {
            PanelScene::Fill fill{};
            in >> fill.rect >> fill.rgb;
            scene.panels.push_back(fill);
        } else if (kind == "text") {
            PanelScene::Text text{};
            in >> text.clip >> text.box >> text.backRgb >> text.foreRgb >> std::quoted(text.text) >>
                std::quoted(text.family) >> text.bold >> text.points >> text.horizontal >> text.vertical;
            scene.texts.push_back(std::move(text));
        } else if (kind == "lamp") {
            PanelScene::Lamp lamp{};
            in >> lamp.clip >> lamp.x >> lamp.y >> std::quoted(lamp.file);
            // A new name inserts a null pointer, which marks the file as not yet decoded. Lamps
            // with the same name then share one surface.
            auto& picture = pictures[lamp.file];
            if (!picture) picture = decodeGif(lamp.file);
            lamp.picture = picture;
            scene.lamps.push_back(std::move(lamp));
        } else {
            throw std::runtime_error("the panel scene " + path + " has a line of unknown kind " + kind);
        }
    }
    return scene;
}

} // namespace linuxbench
