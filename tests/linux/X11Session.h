#pragma once
// The tests' own X connection, apart from the backend's: a host window, the pointer and keyboard
// through XTest, and what the server and the window manager say about windows.

#include "platform/toolkit/FormGeometry.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace linuxtest {

// X resource ids, without Xlib's header and its macros.
using XWindow = unsigned long;
using XAtom = unsigned long;

class X11Session {
  public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    XWindow root() const;
    // Waits until the server has handled every request so far.
    void sync();

    // A normal, decorated window that takes the focus, like the host's screen.
    XWindow createHostWindow(int x, int y, int width, int height);
    bool isViewable(XWindow window);
    XWindow parentOf(XWindow window);
    XWindow focus();
    void setFocus(XWindow window);

    std::vector<long> longs(XWindow window, const char* property);
    std::vector<XAtom> atoms(XWindow window, const char* property);
    XAtom atom(const char* name);
    // Clients bottom to top, as the window manager keeps them.
    std::vector<XWindow> stacking();
    // The window's top-level ancestor: the window manager's frame, or the window itself.
    XWindow frameOf(XWindow window);
    // Children of the root, bottom to top.
    std::vector<XWindow> rootChildren();
    // Position on the root window and size.
    platform::PixelRect rootGeometry(XWindow window);
    // The window's pixels as 0xRRGGBB.
    std::vector<uint32_t> pixels(XWindow window, int width, int height);

    void raise(XWindow window);
    void resize(XWindow window, int width, int height);
    // A point of the window on the root window.
    std::pair<int, int> toRoot(XWindow window, int x, int y);

    void movePointer(int rootX, int rootY);
    void button(unsigned int button, bool press);
    void click(int rootX, int rootY);
    void key(const char* keysymName);

  private:
    _XDisplay* m_display{nullptr};
    std::vector<XWindow> m_hostWindows;
};

} // namespace linuxtest
