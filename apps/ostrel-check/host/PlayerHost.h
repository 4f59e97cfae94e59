#pragma once
// The host the scenario player plays: the kit with its services and fault switches, a backend,
// and the component registry the component and the kit's services are found in.

#include "ostrel-check/ScenarioBackend.h"
#include "platform/kit/HmiKit.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/FaultSwitches.h"
#include "platform/services/Host.h"

#include <functional>
#include <memory>
#include <string>

namespace player {

class PlayerHost : public platform::Host {
  public:
    using BackendFactory = std::function<std::unique_ptr<ScenarioBackend>(const platform::FaultSwitches&)>;

    PlayerHost(const BackendFactory& makeBackend, std::string pictureFolder);

    // Host
    platform::Backend& backend() override { return m_backend->backend(); }
    platform::ComponentRegistry& registry() override { return m_registry; }
    std::shared_ptr<platform::VariableService> variableService() override { return m_kit.variables(); }
    const platform::LanguageDatabase& language() override { return m_kit.language(); }

    ScenarioBackend& scenarioBackend() { return *m_backend; }
    platform::HmiKit& kit() { return m_kit; }
    platform::FaultSwitches& faults() { return m_faults; }

    // The file-name service and the picture faults both follow the folder.
    void setPictureFolder(const std::string& folder);
    // Where the kit's failure reports go besides its list; the system log is opened under the
    // program's name.
    void showReports(platform::ReportSinks sinks);

  private:
    platform::FaultSwitches m_faults;
    std::unique_ptr<ScenarioBackend> m_backend;
    platform::ComponentRegistry m_registry;
    platform::HmiKit m_kit;
};

} // namespace player
