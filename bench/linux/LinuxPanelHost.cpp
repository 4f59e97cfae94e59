#include "LinuxPanelHost.h"

#include "WindowWait.h"

namespace linuxbench {

void LinuxPanelHost::showUntilPainted() {
    showMe();
    auto window = static_cast<unsigned long>(this->window().hWnd());
    pumpUntilViewable(x11.display(), window, [this] { x11.processPending(); });
    // The exposure of the mapped window is in the queue by now: this round paints it.
    x11.processPending();
}

void LinuxPanelHost::settle() {
    x11.processPending();
    x11.runFor(30);
}

} // namespace linuxbench
