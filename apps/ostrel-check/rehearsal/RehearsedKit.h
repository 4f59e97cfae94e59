#pragma once
// The in-process kit as a rehearsal host hands it over: its services behind the rehearsal's
// decorators, created under the kit's ProgIDs unless their "create" fault is on, and counted.

#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/RehearsedServices.h"
#include "platform/kit/HmiKit.h"
#include "platform/runtime/ComponentRegistry.h"

#include <memory>

namespace player {

class RehearsedKit {
  public:
    RehearsedKit(platform::HmiKit& kit, const FaultSwitches& faults);

    // The file-name and error-message services under the kit's ProgIDs.
    void registerServices(platform::ComponentRegistry& registry);
    // The global variable object; 429 while the "variables" fault is on.
    std::shared_ptr<platform::VariableService> variables();

    long variableReads() const { return m_variables->reads(); }
    // Calls of every file-name service made, failed ones too.
    long fileNameCalls() const { return m_fileNameCalls; }

  private:
    platform::HmiKit& m_kit;
    const FaultSwitches& m_faults;
    std::shared_ptr<RehearsedVariables> m_variables;
    long m_fileNameCalls{0};
};

} // namespace player
