/*
 * Writes frames to a GIF through giflib, holding the newest changed picture back until a later one
 * differs or finish() runs, because a GIF states a frame's delay ahead of its pixels and an
 * unchanged frame can still lengthen it. addFrame() quantises into m_next, compares that with
 * m_shown, writes the pending rectangle if they differ, then swaps the two buffers. giflib errors
 * end in fail(), which closes the handle and clears m_gif before it throws. After that addFrame()
 * refuses further frames, and finish() and the destructor do nothing.
 */
#include "ostrel-check/GifRecorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace player {

namespace {

constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7; // the eye tells greens apart best
constexpr int kBlueLevels = 6;
constexpr int kCubeSize = kRedLevels * kGreenLevels * kBlueLevels;
// Greys the cube lacks, among them the panel's own 0xC0C0C0.
constexpr std::array<int, 4> kGreys{0x40, 0x80, 0xC0, 0xE0};
// Palette indices are stored as one byte, so the cube's 252 colours and the 4 greys must fill the
// table exactly.
static_assert(kCubeSize + kGreys.size() == 256);

// A GIF frame shows for at most 65535 hundredths of a second.
constexpr int64_t kLongestDelay = 65535;

// The nearest of `levels` even steps for a channel value of 0 to 255; adding 127 rounds to the
// nearest instead of down. With 6 levels, 128 gives (640 + 127) / 255 = 3.
int level(int value, int levels) {
    return (value * (levels - 1) + 127) / 255;
}

// The way back from a step to its channel value, rounded: step 3 of 7 levels is (765 + 3) / 6 =
// 128. The first step is 0 and the last 255, so black and white are exact.
int levelValue(int index, int levels) {
    return (index * 255 + (levels - 1) / 2) / (levels - 1);
}

int squared(int difference) {
    return difference * difference;
}

std::array<GifColorType, 256> palette() {
    std::array<GifColorType, 256> colors{};
    for (int r = 0; r < kRedLevels; ++r)
        for (int g = 0; g < kGreenLevels; ++g)
            for (int b = 0; b < kBlueLevels; ++b) {
                // Blue runs fastest, then green, then red. nearestIndex() computes its index by
                // the same formula, so the two must change together.
                GifColorType& color = colors[static_cast<size_t>((r * kGreenLevels + g) * kBlueLevels + b)];
                color.Red = static_cast<GifByteType>(levelValue(r, kRedLevels));
                color.Green = static_cast<GifByteType>(levelValue(g, kGreenLevels));
                color.Blue = static_cast<GifByteType>(levelValue(b, kBlueLevels));
            }
    for (size_t i = 0; i < kGreys.size(); ++i) {
        auto grey = static_cast<GifByteType>(kGreys[i]);
        colors[kCubeSize + i] = {grey, grey, grey};
    }
    return colors;
}

// The palette's nearest colour: the cube's nearest is found per channel, then each grey is tried.
uint8_t nearestIndex(uint32_t argb) {
    int red = static_cast<int>((argb >> 16) & 0xFF);
    int green = static_cast<int>((argb >> 8) & 0xFF);
    int blue = static_cast<int>(argb & 0xFF);
    int r = level(red, kRedLevels);
    int g = level(green, kGreenLevels);
    int b = level(blue, kBlueLevels);
    int best = (r * kGreenLevels + g) * kBlueLevels + b;
    int bestDistance = squared(red - levelValue(r, kRedLevels)) +
                       squared(green - levelValue(g, kGreenLevels)) +
                       squared(blue - levelValue(b, kBlueLevels));
    // The panel's grey 192,192,192 lands on the cube colour 204,213,204, at a distance of 144 +
    // 441 + 144 = 729. The grey 0xC0 is at distance 0 and wins with index 252 + 2 = 254. On a tie
    // the cube colour stays.
    for (size_t i = 0; i < kGreys.size(); ++i) {
        int distance = squared(red - kGreys[i]) + squared(green - kGreys[i]) + squared(blue - kGreys[i]);
        if (distance < bestDistance) {
            best = kCubeSize + static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

std::string errorText(int error) {
    const char* text = GifErrorString(error);
    return text ? text : "giflib error " + std::to_string(error);
}

// Rounds half up, for times of zero or more: 14 ms is 1 hundredth, 15 ms is 2.
int64_t hundredths(int64_t ms) {
    return (ms + 5) / 10;
}

} // namespace

GifRecorder::GifRecorder(const std::string& path, int width, int height)
    : m_path(path), m_width(width), m_height(height) {
    // A GIF stores its width and height in 16 bits each.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        throw std::invalid_argument("a GIF recording is 1 to 65535 pixels wide and high");
    // Opened here rather than by giflib, which would make the file readable by its owner alone.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) fail(std::strerror(errno));
    int error = 0;
    m_gif = EGifOpenFileHandle(descriptor, &error);
    if (!m_gif) {
        ::close(descriptor);
        fail(errorText(error));
    }
    // The delay and loop extensions belong to GIF89a. The version goes out with the screen
    // description, so it has to be chosen before that.
    EGifSetGifVersion(m_gif, true);
    std::array<GifColorType, 256> colors = palette();
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    if (!map) fail("out of memory");
    int result = EGifPutScreenDesc(m_gif, width, height, 8, 0, map);
    // Freed before the result is checked, since check() may throw.
    GifFreeMapObject(map);
    check(result, "the screen description");
    // NETSCAPE2.0: loop for ever (a loop count of 0).
    const GifByteType loopForever[] = {1, 0, 0};
    // The loop extension is written piece by piece in this order: the leader, the 11-byte
    // application name, the 3-byte loop block, the end mark. It precedes the first frame.
    check(EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE), "the loop extension");
    check(EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0"), "the loop extension");
    check(EGifPutExtensionBlock(m_gif, sizeof loopForever, loopForever), "the loop extension");
    check(EGifPutExtensionTrailer(m_gif), "the loop extension");
    auto pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_shown.resize(pixels);
    m_next.resize(pixels);
}

GifRecorder::~GifRecorder() {
    try {
        finish();
    } catch (const std::exception&) { // a destructor has nobody to tell
    }
}

void GifRecorder::addFrame(const Argb32Frame& frame, int delayMs) {
    if (!m_gif) throw std::logic_error("the GIF recording '" + m_path + "' is finished already");
    if (frame.width != m_width || frame.height != m_height)
        throw std::invalid_argument("a frame of the GIF recording must be " + std::to_string(m_width) + "x" +
                                    std::to_string(m_height) + " pixels");
    // A negative delay counts as 0, so the run's clock never goes backwards.
    int64_t delay = std::max(delayMs, 0);
    quantise(frame);
    // The first frame has nothing to be compared with and is taken whole.
    if (!m_havePending) {
        m_pending = {0, 0, m_width, m_height};
    } else {
        Rectangle changed = changedRectangle();
        // Nothing differs in palette indices, so the pending frame just shows longer: three equal
        // frames of 40 ms become one of 120 ms.
        if (changed.width == 0) {
            m_pendingMs += delay;
            return;
        }
        // Has to come before m_pending, its pixels and its delay are replaced, as it writes all
        // three.
        writePending();
        m_pending = changed;
    }
    // m_next now holds the older picture; the next quantise() overwrites every pixel of it.
    m_shown.swap(m_next);
    // Only the changed rectangle is copied, row by row without gaps, as writePending() reads it
    // with the rectangle's width as the row length.
    m_pendingPixels.clear();
    for (int y = m_pending.top; y < m_pending.top + m_pending.height; ++y) {
        auto row = m_shown.begin() + static_cast<std::ptrdiff_t>(y) * m_width + m_pending.left;
        m_pendingPixels.insert(m_pendingPixels.end(), row, row + m_pending.width);
    }
    m_pendingMs = delay;
    m_havePending = true;
}

void GifRecorder::finish() {
    if (!m_gif) return;
    if (m_havePending) {
        writePending();
        m_havePending = false;
    }
    int error = 0;
    // Closing writes the trailer and frees the handle, whether or not it succeeds.
    int result = EGifCloseFile(m_gif, &error);
    // Cleared before fail(), which would otherwise close the freed handle again.
    m_gif = nullptr;
    if (result == GIF_ERROR) fail(errorText(error));
}

void GifRecorder::quantise(const Argb32Frame& frame) {
    for (int y = 0; y < m_height; ++y) {
        // Source rows lie `stride` bytes apart, which may be more than 4 * width; the index rows
        // in m_next have no padding.
        const unsigned char* row = frame.data + static_cast<std::ptrdiff_t>(y) * frame.stride;
        uint8_t* out = m_next.data() + static_cast<std::ptrdiff_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, row + 4 * x, sizeof pixel);
            out[x] = m_nearest.indexOf(pixel);
        }
    }
}

uint8_t GifRecorder::NearestColors::indexOf(uint32_t argb) {
    // A window has few colours: most pixels find theirs here.
    uint32_t color = (argb & 0x00FFFFFFu) | kKnown;
    // The product wraps at 32 bits and its top 12 bits give a slot from 0 to 4095. Each colour has
    // just one slot, so a colour that shares it replaces the earlier one, which costs a new search
    // but never a wrong index.
    Entry& entry = m_entries[((color * 2654435761u) >> 20) % m_entries.size()];
    // kKnown keeps an empty slot, whose colour is 0, from passing for black, which is looked up as
    // 0x01000000.
    if (entry.color != color) entry = {color, nearestIndex(argb)};
    return entry.index;
}

GifRecorder::Rectangle GifRecorder::changedRectangle() const {
    // Starts inside out, so the first differing pixel sets all four edges. Differences at (3,5)
    // and (10,7) give left 3, top 5, width 8 and height 3.
    int left = m_width, right = -1, top = m_height, bottom = -1;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* was = m_shown.data() + static_cast<std::ptrdiff_t>(y) * m_width;
        const uint8_t* is = m_next.data() + static_cast<std::ptrdiff_t>(y) * m_width;
        if (std::memcmp(was, is, static_cast<size_t>(m_width)) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        for (int x = 0; x < m_width; ++x)
            if (was[x] != is[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    // Width 0 is how addFrame() learns that nothing changed.
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void GifRecorder::writePending() {
    // Rounded on the whole run's clock, so that short frames do not add up to a drift.
    int64_t end = m_writtenMs + m_pendingMs;
    // Two frames of 15 ms end at 15 and 30 ms, that is at 2 and 3 hundredths, so they get delays
    // of 2 and 1. Rounded one by one they would get 2 and 2.
    int64_t delay = std::min(hundredths(end) - hundredths(m_writtenMs), kLongestDelay);
    m_writtenMs = end;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // the next frame draws over this one
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(delay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    // A graphics control extension applies to the image that follows it, so it is written first.
    check(EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
          "a frame's delay");
    check(EGifPutImageDesc(m_gif, m_pending.left, m_pending.top, m_pending.width, m_pending.height, false,
                           nullptr),
          "a frame");
    for (int y = 0; y < m_pending.height; ++y)
        check(EGifPutLine(m_gif, m_pendingPixels.data() + static_cast<std::ptrdiff_t>(y) * m_pending.width,
                          m_pending.width),
              "a frame's pixels");
    ++m_framesWritten;
}

void GifRecorder::check(int result, const char* what) {
    if (result != GIF_ERROR) return;
    // The text is built from the handle's error before fail() closes the handle.
    fail(std::string("writing ") + what + " failed: " + errorText(m_gif->Error));
}

void GifRecorder::fail(const std::string& reason) {
    if (m_gif) {
        int ignored = 0;
        // The close error is dropped so that the first reason is the one reported.
        EGifCloseFile(m_gif, &ignored);
        m_gif = nullptr;
    }
    throw std::runtime_error("Can not write the recording '" + m_path + "': " + reason +
                             "; check that its folder exists, can be written and has room");
}

} // namespace player
