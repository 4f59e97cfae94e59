#pragma once
// The host the scenario player plays: the kit with its services behind the rehearsal's, the fault
// switches, a rehearsed backend, and the component registry the component and the kit's services are
// found in.

#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/RehearsedKit.h"
#include "ostrel-check/ScenarioBackend.h"
#include "platform/kit/HmiKit.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/services/Host.h"

#include <functional>
#include <memory>
#include <string>

namespace player {

class PlayerHost : public platform::Host {
  public:
    using BackendFactory = std::function<std::unique_ptr<ScenarioBackend>(const FaultSwitches&)>;

    PlayerHost(const BackendFactory& makeBackend, std::string pictureFolder);

    // Host
    platform::Backend& backend() override { return m_backend->backend(); }
    platform::PictureSource& pictures() override { return m_backend->pictures(); }
    platform::ComponentRegistry& registry() override { return m_registry; }
    std::shared_ptr<platform::VariableService> variableService() override { return m_rehearsal.variables(); }
    const platform::LanguageDatabase& language() override { return m_kit.language(); }

    ScenarioBackend& scenarioBackend() { return *m_backend; }
    platform::HmiKit& kit() { return m_kit; }
    FaultSwitches& faults() { return m_faults; }
    const RehearsedKit& rehearsal() const { return m_rehearsal; }

    // The file-name service and the picture faults both follow the folder.
    void setPictureFolder(const std::string& folder);
    // Where the kit's failure reports go besides its list; the system log is opened under the
    // program's name.
    void showReports(platform::ReportSinks sinks);

  private:
    FaultSwitches m_faults;
    std::unique_ptr<ScenarioBackend> m_backend;
    platform::ComponentRegistry m_registry;
    platform::HmiKit m_kit;
    RehearsedKit m_rehearsal;
};

} // namespace player
