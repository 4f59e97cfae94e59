#pragma once
// A panel host whose variable service is its controller's instead of the kit's in-memory store.

#include "ostrel-check/PlayerHost.h"
#include "platform/services/VariableService.h"

#include <memory>
#include <string>

namespace player {

class ControllerPanelHost : public PlayerHost {
  public:
    ControllerPanelHost(const BackendFactory& makeBackend, std::string pictureFolder,
                        std::shared_ptr<platform::VariableService> controller);

    std::shared_ptr<platform::VariableService> variableService() override { return m_controller; }

  private:
    std::shared_ptr<platform::VariableService> m_controller;
};

} // namespace player
