#include "ostrel-check/ControllerPanelHost.h"

namespace player {

ControllerPanelHost::ControllerPanelHost(const BackendFactory& makeBackend, std::string pictureFolder,
                                         std::shared_ptr<platform::VariableService> controller)
    : PlayerHost(makeBackend, std::move(pictureFolder)), m_controller(std::move(controller)) {}

} // namespace player
