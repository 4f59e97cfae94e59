// The twips per pixel an output's description gives, with no compositor involved.

#include "backends/wayland/WaylandOutput.h"

#include <gtest/gtest.h>

namespace {

struct OutputCase {
    const char* what;
    platform::OutputMetrics output;
    float twipsX;
    float twipsY;
};

class WaylandOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(WaylandOutputTest, GivesTheTwipsPerPixelOfItsDensity) {
    platform::PixelScale scale = platform::outputTwipsPerPixel(GetParam().output);
    EXPECT_FLOAT_EQ(scale.twipsPerPixelX, GetParam().twipsX);
    EXPECT_FLOAT_EQ(scale.twipsPerPixelY, GetParam().twipsY);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WaylandOutputTest,
    ::testing::Values(
        OutputCase{"no size reported", {1, 1280, 1024, 0, 0}, 15.0f, 15.0f},
        // Headless Weston 10 reports a millimetre per pixel: 25 dots per inch, were it believed.
        OutputCase{"a made up physical size", {1, 1280, 1024, 1280, 1024}, 15.0f, 15.0f},
        OutputCase{"scale 2", {2, 2560, 2048, 339, 271}, 7.5f, 7.5f},
        OutputCase{"scale 3", {3, 3840, 2160, 0, 0}, 5.0f, 5.0f},
        OutputCase{"no scale reported", {0, 1280, 1024, 0, 0}, 15.0f, 15.0f},
        OutputCase{"an absurd scale", {1000, 1280, 1024, 0, 0}, 15.0f, 15.0f}),
    [](const ::testing::TestParamInfo<OutputCase>& param) {
        std::string name = param.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

} // namespace
