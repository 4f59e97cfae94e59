/*
 * Stacks the variable service the component gets: the controller's variables over the base host's
 * own, and the watch, if set, outermost.
 */
#include "ostrel-check/ControllerPanelHost.h"

#include "plant/controller/PanelVariableService.h"

namespace player {

ControllerPanelHost::ControllerPanelHost(const BackendFactory& makeBackend, std::string pictureFolder,
                                         std::shared_ptr<platform::ModbusVariableService> controller)
    : PlayerHost(makeBackend, std::move(pictureFolder)), m_controller(std::move(controller)) {}

std::shared_ptr<platform::VariableService> ControllerPanelHost::variableService() {
    std::shared_ptr<platform::VariableService> panel =
        std::make_shared<platform::PanelVariableService>(m_controller, PlayerHost::variableService());
    // The watch is looked up at this call, so one set later misses services already handed out.
    return m_watch ? m_watch(panel) : panel;
}

} // namespace player
