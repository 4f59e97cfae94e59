#include "ostrel-check/ScenarioBackend.h"

#include "platform/toolkit/Form.h"

#ifdef OSTREL_HAVE_CAIRO
#include "platform/backends/linux/FormSnapshot.h"
#endif

namespace player {

void ScenarioBackend::snapshot(platform::Form* form, const std::string& path) {
#ifdef OSTREL_HAVE_CAIRO
    // Drawn by the Linux backend's painter on an image surface: no X server needed.
    if (form)
        platform::renderFormToPng(*form, path, backend().nativeTwipsPerPixelX(),
                                  backend().nativeTwipsPerPixelY());
#else
    (void)form;
    (void)path;
    throw BackendUnavailable(
        "snapshot needs the Linux backend's drawing (cairo), which this build was made without");
#endif
}

} // namespace player
