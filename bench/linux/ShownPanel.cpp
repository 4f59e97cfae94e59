/*
 * Builds the panel on the first call from a briefly shown window and returns that same copy
 * afterwards.
 */
#include "ShownPanel.h"

#include "BareWindow.h"
#include "LinuxPanelHost.h"
#include "PanelSceneOf.h"

namespace linuxbench {

const Panel& panel() {
    static const Panel taken = [] {
        LinuxPanelHost host;
        host.showUntilPainted();
        Panel made{panelSceneOf(host.window(), host.x11.scale()), {}};
        auto window = static_cast<Window>(host.window().hWnd());
        // Read while the window still stands, at the size the scene just recorded.
        made.windowPixels = pixelsOf(host.x11.display(), window, made.scene.width, made.scene.height);
        host.closeMe();
        host.unloadLibrary();
        host.settle();
        return made;
    }();
    return taken;
}

} // namespace linuxbench
