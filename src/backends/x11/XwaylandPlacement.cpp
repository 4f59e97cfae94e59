/*
 * Recognizes Xwayland by its RandR output names and, only there, prepares a window about to be
 * created as override-redirect.
 */
#include "backends/x11/XwaylandPlacement.h"

#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace platform {

bool runsUnderXwayland(Display* display) {
    // Xwayland before 23.1 has no XWAYLAND extension to ask; every one names its outputs XWAYLAND<n>.
    int event = 0;
    int error = 0;
    if (!XRRQueryExtension(display, &event, &error)) return false;
    // The "Current" call returns what the server already knows, without a slow poll for new
    // outputs.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    bool xwayland = false;
    for (int i = 0; i < resources->noutput && !xwayland; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output) continue;
        // Compares the first eight characters: "XWAYLAND0" matches, "HDMI-1" doesn't.
        xwayland = output->name && std::strncmp(output->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return xwayland;
}

// The caller must add the result to its value mask, or XCreateWindow ignores the attribute.
unsigned long holdPlaceUnderXwayland(Display* display, XSetWindowAttributes& attributes) {
    if (!runsUnderXwayland(display)) return 0;
    attributes.override_redirect = True;
    return CWOverrideRedirect;
}

} // namespace platform
