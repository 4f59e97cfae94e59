#pragma once
// Records frames as one animated GIF that loops forever. Each frame is quantised to a fixed palette
// (a 6x7x6 colour cube and four greys, the nearest colour, no dithering: the panel's flat colours
// stay flat); only the rectangle where it differs from the frame before is written, and a frame
// that changes nothing lengthens the one before it.

#include "ostrel-check/Argb32Frame.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

namespace player {

class GifRecorder {
  public:
    // Creates (or replaces) the file; a std::runtime_error says why it cannot.
    GifRecorder(const std::string& path, int width, int height);
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;
    // Finishes the file if finish() was not called; a failure then goes unreported.
    ~GifRecorder();

    // The frame shows for `delayMs` milliseconds (kept to the GIF's 1/100 s so that the whole run
    // keeps its length). The frame must have the recording's size.
    void addFrame(const Argb32Frame& frame, int delayMs);
    // Writes the last frame and closes the file; a std::runtime_error says what failed.
    void finish();

    // Frames in the file so far; the last added one counts once finish() wrote it.
    int framesWritten() const { return m_framesWritten; }

  private:
    struct Rectangle {
        int left{0}, top{0}, width{0}, height{0};
    };
    // The palette index of each colour met, remembered in a small table.
    class NearestColors {
      public:
        uint8_t indexOf(uint32_t argb);

      private:
        static constexpr uint32_t kKnown = 0x01000000; // set in every entry that holds a colour
        struct Entry {
            uint32_t color{0};
            uint8_t index{0};
        };
        std::array<Entry, 4096> m_entries{};
    };

    void quantise(const Argb32Frame& frame);
    Rectangle changedRectangle() const;
    void writePending();
    void check(int result, const char* what);
    [[noreturn]] void fail(const std::string& reason);

    std::string m_path;
    GifFileType* m_gif{nullptr};
    int m_width{0};
    int m_height{0};
    NearestColors m_nearest;
    // Palette indices: what the viewer shows once the pending frame is drawn, and the frame added now.
    std::vector<uint8_t> m_shown;
    std::vector<uint8_t> m_next;
    bool m_havePending{false};
    Rectangle m_pending;
    std::vector<uint8_t> m_pendingPixels;
    int64_t m_pendingMs{0};
    int64_t m_writtenMs{0};
    int m_framesWritten{0};
};

} // namespace player
