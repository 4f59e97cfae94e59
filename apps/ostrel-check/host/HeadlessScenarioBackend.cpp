/*
 * Hands a size change straight to the form, with no window system between.
 */
#include "ostrel-check/HeadlessScenarioBackend.h"

#include "platform/toolkit/Form.h"

namespace player {

void HeadlessScenarioBackend::resize(platform::Form& form, float width, float height) {
    form.systemResized(width, height);
}

} // namespace player
