/*
 * Passes the snapshot request on to the cairo renderer, which draws the form into a PNG.
 */
#include "ostrel-check/SnapshotFile.h"

#include "backends/cairo/FormSnapshot.h"

namespace player {

void writeSnapshot(platform::Form& form, const std::string& path, float twipsPerPixelX,
                   float twipsPerPixelY) {
    platform::renderFormToPng(form, path, twipsPerPixelX, twipsPerPixelY);
}

} // namespace player
