#pragma once
// The variable service of a panel with a controller: what the controller's map names comes from the
// controller, the rest (the panel's own settings: resolution, right-to-left switch) from the
// panel's store.

#include "plant/controller/ModbusVariableService.h"
#include "platform/services/VariableService.h"

#include <memory>

namespace platform {

class PanelVariableService : public VariableService {
  public:
    PanelVariableService(std::shared_ptr<ModbusVariableService> controller,
                         std::shared_ptr<VariableService> panel)
        : m_controller(std::move(controller)), m_panel(std::move(panel)) {}

    Variant read(const std::string& name) override {
        return m_controller->maps(name) ? m_controller->read(name) : m_panel->read(name);
    }

  private:
    std::shared_ptr<ModbusVariableService> m_controller;
    std::shared_ptr<VariableService> m_panel;
};

} // namespace platform
