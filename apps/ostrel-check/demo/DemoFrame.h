#pragma once
// One picture of the whole panel as the demo shows it: the host screen with the component's window
// over it where it stands. Written as a PNG frame, or handed to the GIF recorder.

#include "backends/cairo/CairoHandles.h"
#include "ostrel-check/Argb32Frame.h"

#include <cairo.h>

#include <cstddef>
#include <string>

namespace player {

class DemoHost;

class DemoFrame {
  public:
    // Draws the panel as it is now.
    explicit DemoFrame(DemoHost& demo);
    DemoFrame(const DemoFrame&) = delete;
    DemoFrame& operator=(const DemoFrame&) = delete;

    // A std::runtime_error names the file and says why it cannot be written.
    void writePng(const std::string& path) const;
    // What the PNG file would take, found without writing it.
    size_t pngBytes() const;
    Argb32Frame pixels() const;

  private:
    platform::SurfaceHandle m_surface;
};

} // namespace player
