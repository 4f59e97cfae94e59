// Draws the lamp pictures: one lit and one unlit lamp per screen width class.
// Usage: make_lamps <output folder>
//
// A lit lamp says "this cause is active", an abnormal condition: amber, not the green of "normal".
// The lit lamp is told from the unlit one by brightness and by shape, not by hue alone:
//   lit:   an amber disc that glows brighter towards its centre, with a white highlight, a dark rim
//          and a bright halo ring;
//   unlit: a dark grey ring around a dim flat centre, no halo, no highlight.
// Both stand on the panel's light grey, opaque.

#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct Colour {
    int red{0};
    int green{0};
    int blue{0};
    auto operator<=>(const Colour&) const = default;
};

constexpr Colour kPanel{192, 192, 192};
// Amber alone is about as bright as the panel's grey; the glowing core keeps the lit lamp brighter.
constexpr Colour kLitCore{255, 232, 140};
constexpr Colour kLitEdge{255, 176, 0};
constexpr Colour kLitRim{120, 64, 0};
constexpr Colour kHighlight{255, 255, 255};
constexpr Colour kHalo{255, 228, 160};
constexpr Colour kUnlitCentre{120, 120, 120};
constexpr Colour kUnlitRing{56, 56, 56};

struct Lamp {
    int resolution;
    int size; // pixels, square
};
constexpr Lamp kLamps[] = {{1280, 35}, {1024, 26}, {800, 20}};

Colour mix(Colour from, Colour to, double t) {
    auto channel = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
    return {channel(from.red, to.red), channel(from.green, to.green), channel(from.blue, to.blue)};
}

// The colour at a point given relative to the lamp's centre, in lamp radii.
Colour colourAt(bool lit, double x, double y) {
    const double r2 = x * x + y * y;
    auto within = [r2](double radius) { return r2 <= radius * radius; };
    if (!lit) {
        if (within(0.50)) return kUnlitCentre;
        if (within(0.70)) return kUnlitRing;
        return kPanel;
    }
    const double hx = x + 0.24;
    const double hy = y + 0.26;
    if (hx * hx + hy * hy <= 0.20 * 0.20) return kHighlight;
    if (within(0.60)) return mix(kLitCore, kLitEdge, r2 / (0.60 * 0.60));
    if (within(0.68)) return kLitRim;
    if (within(0.78)) return kPanel;
    if (within(0.97)) return kHalo;
    return kPanel;
}

// 4 x 4 samples per pixel smooth the edges; the small lamps would look ragged without.
std::vector<Colour> draw(bool lit, int size) {
    constexpr int kSamples = 4;
    const double radius = size / 2.0;
    std::vector<Colour> pixels;
    pixels.reserve(static_cast<std::size_t>(size * size));
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int red = 0, green = 0, blue = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSamples - radius) / radius;
                    const double y = (py + (sy + 0.5) / kSamples - radius) / radius;
                    const Colour c = colourAt(lit, x, y);
                    red += c.red;
                    green += c.green;
                    blue += c.blue;
                }
            }
            constexpr int kCount = kSamples * kSamples;
            pixels.push_back(
                {(red + kCount / 2) / kCount, (green + kCount / 2) / kCount, (blue + kCount / 2) / kCount});
        }
    }
    return pixels;
}

// The colours of the picture, coarsened until they fit a GIF colour map.
std::map<Colour, int> paletteOf(std::vector<Colour>& pixels) {
    for (int step = 1;; step *= 2) {
        std::map<Colour, int> palette;
        for (const Colour& c : pixels)
            palette.emplace(Colour{c.red / step * step, c.green / step * step, c.blue / step * step}, 0);
        if (palette.size() > 256) continue;
        for (Colour& c : pixels)
            c = {c.red / step * step, c.green / step * step, c.blue / step * step};
        int index = 0;
        for (auto& entry : palette)
            entry.second = index++;
        return palette;
    }
}

bool writeGif(const std::filesystem::path& file, int size, std::vector<Colour> pixels) {
    const std::map<Colour, int> palette = paletteOf(pixels);
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size()))
        ++bits;

    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return false;
    for (const auto& [colour, index] : palette)
        map->Colors[index] = {static_cast<GifByteType>(colour.red), static_cast<GifByteType>(colour.green),
                              static_cast<GifByteType>(colour.blue)};

    int error = 0;
    GifFileType* gif = EGifOpenFileName(file.string().c_str(), false, &error);
    if (!gif) {
        GifFreeMapObject(map);
        std::fprintf(stderr, "make_lamps: cannot write %s: %s\n", file.string().c_str(),
                     GifErrorString(error));
        return false;
    }
    EGifSetGifVersion(gif, false); // GIF87a: no extension is needed
    bool ok = EGifPutScreenDesc(gif, size, size, bits, palette.at(kPanel), map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, size, size, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(size));
    for (int y = 0; ok && y < size; ++y) {
        for (int x = 0; x < size; ++x)
            line[static_cast<std::size_t>(x)] =
                static_cast<GifPixelType>(palette.at(pixels[static_cast<std::size_t>(y * size + x)]));
        ok = EGifPutLine(gif, line.data(), size) == GIF_OK;
    }
    if (!ok)
        std::fprintf(stderr, "make_lamps: writing %s failed: %s\n", file.string().c_str(),
                     GifErrorString(gif->Error));
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    // giflib creates the file readable by its owner only; the pictures are for everyone.
    using std::filesystem::perms;
    std::error_code ignored;
    std::filesystem::permissions(
        file, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, ignored);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(
            stderr, "usage: make_lamps <output folder>   (the lamps live in assets/Standard/OstrelHeader)\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make_lamps: cannot create the folder %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    for (const Lamp& lamp : kLamps) {
        for (bool lit : {true, false}) {
            const std::string name = std::string("OstrelHeader_Check_") + (lit ? "1_" : "0_") +
                                     std::to_string(lamp.resolution) + ".gif";
            if (!writeGif(folder / name, lamp.size, draw(lit, lamp.size))) return 1;
            std::printf("%s\n", (folder / name).string().c_str());
        }
    }
    return 0;
}
