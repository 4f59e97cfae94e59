#pragma once
// A panel host on the Linux backend for the benchmarks, with both status words at 0. Needs DISPLAY.

#include "PanelHost.h"
#include "backends/x11/LinuxBackend.h"
#include "backends/x11/LinuxWindow.h"
#include "platform/picture/CachedPictureLoader.h"
#include "platform/toolkit/Timer.h"

namespace linuxbench {

struct X11Screen {
    platform::Backend& heldBackend() { return x11; }
    platform::PictureSource& heldPictures() { return pictureFiles; }

    platform::LinuxBackend x11;
    platform::CachedPictureLoader pictureFiles;
};

class LinuxPanelHost : public PanelHost<X11Screen> {
  public:
    LinuxPanelHost() { setWords(0, 0); }

    // ShowMe, then the event loop until the window is on the screen and painted there.
    void showUntilPainted();
    // Lets the window manager finish with windows that went away, so that the next one starts
    // from a quiet screen.
    void settle();

    platform::LinuxWindow& peer() { return dynamic_cast<platform::LinuxWindow&>(*window().peer()); }
    platform::Timer& timer() { return window().controlAs<platform::Timer>("Timer"); }
};

} // namespace linuxbench
