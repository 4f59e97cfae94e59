#include "LinuxPanelHost.h"

#include "WindowWait.h"

#include <X11/Xlib.h>

namespace linuxbench {

void LinuxPanelHost::showUntilPainted() {
    showMe();
    AppearDeadline deadline;
    // The loop sleeps until the window's first Expose; the round that brings it presents the window.
    x11.run([&] {
        deadline.check();
        return !peer().exposed();
    });
    // As the bare window does: the server has drawn it.
    XSync(x11.display(), False);
}

void LinuxPanelHost::settle() {
    x11.processPending();
    x11.runFor(30);
}

} // namespace linuxbench
