// What the window makes of an output's description, with no compositor involved: the logical pixel
// is 15 twips at every scale, the scale only sets the buffer scale and divides the output's size.

#include "backends/wayland/WaylandOutput.h"

#include <gtest/gtest.h>

namespace {

struct OutputCase {
    const char* what;
    platform::OutputMetrics output;
    int bufferScale;
    int logicalWidth;
    int logicalHeight;
};

class WaylandOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(WaylandOutputTest, GivesTheBufferScaleAndTheLogicalSize) {
    const OutputCase& c = GetParam();
    EXPECT_EQ(platform::bufferScaleOf(c.output), c.bufferScale);
    EXPECT_EQ(c.output.logicalWidth(), c.logicalWidth);
    EXPECT_EQ(c.output.logicalHeight(), c.logicalHeight);
    EXPECT_FLOAT_EQ(platform::logicalTwipsPerPixel().twipsPerPixelX, 15.0f);
    EXPECT_FLOAT_EQ(platform::logicalTwipsPerPixel().twipsPerPixelY, 15.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WaylandOutputTest,
    ::testing::Values(
        OutputCase{"no size reported", {1, 0, 0, 0, 0}, 1, 0, 0},
        // Headless Weston 10 reports a millimetre per pixel: 25 dots per inch, were it believed.
        OutputCase{"a made up physical size", {1, 1280, 1024, 1280, 1024}, 1, 1280, 1024},
        OutputCase{"scale 2", {2, 2560, 2048, 339, 271}, 2, 1280, 1024},
        OutputCase{"scale 2 on a small output", {2, 1280, 1024, 0, 0}, 2, 640, 512},
        OutputCase{"scale 3", {3, 3840, 2160, 0, 0}, 3, 1280, 720},
        OutputCase{"no scale reported", {0, 1280, 1024, 0, 0}, 1, 1280, 1024},
        OutputCase{"an absurd scale", {1000, 1280, 1024, 0, 0}, 1, 1280, 1024}),
    [](const ::testing::TestParamInfo<OutputCase>& param) {
        std::string name = param.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

} // namespace
