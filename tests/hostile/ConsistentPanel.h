/*
 * Lets a test compare the shown window with the global state and with the status words the test
 * expects. consistentPanel stops at the first mismatch and returns a failure that names it, going
 * from the window itself through resolution, factors, size and timer to the sixteen lamps. The
 * order matters: the size is worked out from factors already found finite and positive, and the
 * lamp file names from a resolution text already checked.
 */
#pragma once
// What holds for a shown window whatever its host fed it: a resolution within 800..1280, the fixed
// size its factors give, a picture on every lamp that follows the bit of its status word, and the
// refresh timer running.

#include "TestHost.h"

#include "platform/runtime/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

// Only the end of the path, without folders, since the loaded picture's file name may carry any
// folder in front of it.
inline std::string lampPictureName(bool lit, const std::string& aufloesung) {
    return std::string("OstrelHeader_Check_") + (lit ? "1_" : "0_") + aufloesung + ".gif";
}

// The words the lamps must show: bits 0..7 of each.
struct ShownWords {
    int16_t aktuell{0};
    int16_t ausloeser{0};
};

inline ::testing::AssertionResult consistentPanel(TestHost& host, const ShownWords& words) {
    ostrel::CheckForm* window = host.library().existingWindow();
    if (!window || !window->isLoaded()) return ::testing::AssertionFailure() << "no window is shown";
    const ostrel::MGlobal& G = host.global();
    if (G.Aufloesung < 800 || G.Aufloesung > 1280)
        return ::testing::AssertionFailure() << "resolution " << G.Aufloesung;
    if (G.AufloesungStr != platform::decimalText(G.Aufloesung))
        return ::testing::AssertionFailure() << "resolution text '" << G.AufloesungStr << "'";
    // The finite test is needed beside the sign test: NaN <= 0 is false, so a NaN factor would
    // pass the second half alone.
    if (!std::isfinite(G.FaktorX) || !std::isfinite(G.FaktorY) || G.FaktorX <= 0 || G.FaktorY <= 0)
        return ::testing::AssertionFailure() << "factors " << G.FaktorX << ", " << G.FaktorY;
    // Repeats the window's own calculation, a product in double narrowed to float, so the sizes
    // can be compared exactly and without a tolerance.
    const auto fixed = [](int16_t design, float factor) {
        return static_cast<float>(static_cast<float>(design) * static_cast<double>(factor));
    };
    if (window->width() != fixed(window->formBreite(), G.FaktorX) ||
        window->height() != fixed(window->formHoehe(), G.FaktorY))
        return ::testing::AssertionFailure() << "size " << window->width() << " x " << window->height();
    if (!window->controlAs<platform::Timer>("Timer").enabled())
        return ::testing::AssertionFailure() << "the refresh timer stopped";
    for (const char* column : {"Aktuell", "Ausloeser"}) {
        const int16_t word = std::string(column) == "Aktuell" ? words.aktuell : words.ausloeser;
        for (int16_t i = 0; i < 8; ++i) {
            const platform::PictureRef& picture = window->controlAs<platform::Image>(column, i).picture();
            if (!picture) return ::testing::AssertionFailure() << column << "(" << i << ") has no picture";
            const std::string& file = picture->fileName();
            // Bits above 7 have no lamp and are ignored: a word of -32768 has only bit 15 set and
            // expects eight dark lamps.
            const std::string expected = lampPictureName(((word >> i) & 1) != 0, G.AufloesungStr);
            // The length is tested first because the subtraction after it is unsigned and would
            // wrap round for a name shorter than the expected ending.
            if (file.size() < expected.size() ||
                file.compare(file.size() - expected.size(), expected.size(), expected))
                return ::testing::AssertionFailure()
                       << column << "(" << i << ") shows " << file << ", not " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}
