#pragma once
// A panel host with a controller: the variables its map names come from the controller, the
// panel's own settings from the kit's store, as on a panel.

#include "ostrel-check/PlayerHost.h"
#include "plant/controller/ModbusVariableService.h"
#include "platform/services/VariableService.h"

#include <functional>
#include <memory>
#include <string>

namespace player {

class ControllerPanelHost : public PlayerHost {
  public:
    ControllerPanelHost(const BackendFactory& makeBackend, std::string pictureFolder,
                        std::shared_ptr<platform::ModbusVariableService> controller);

    std::shared_ptr<platform::VariableService> variableService() override;

    // What the component reads goes through `watch` too (a stop journal's reads), from its first read on.
    using Watch =
        std::function<std::shared_ptr<platform::VariableService>(std::shared_ptr<platform::VariableService>)>;
    void watchVariables(Watch watch) { m_watch = std::move(watch); }

  private:
    std::shared_ptr<platform::ModbusVariableService> m_controller;
    Watch m_watch;
};

} // namespace player
