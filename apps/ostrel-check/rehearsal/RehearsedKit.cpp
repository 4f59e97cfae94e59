/*
 * Wraps the kit's services in the rehearsal's decorators and refuses to create them while their
 * fault is on. The registered factories keep a pointer to this object, so it must outlive their
 * use.
 */
#include "ostrel-check/RehearsedKit.h"

#include "ostrel-check/FaultTargets.h"
#include "platform/kit/KitVariables.h"
#include "platform/runtime/Failure.h"
#include "platform/services/Host.h"

#include <string>

namespace player {

RehearsedKit::RehearsedKit(platform::HmiKit& kit, const FaultSwitches& faults)
    : m_kit(kit), m_faults(faults),
      m_variables(std::make_shared<RehearsedVariables>(kit.variables(), faults)) {}

void RehearsedKit::registerServices(platform::ComponentRegistry& registry) {
    registry.add(platform::progid::kFileNames, [this]() -> std::shared_ptr<platform::Dispatchable> {
        // Looked up when the factory runs, not when it is registered, so a fault switched on later
        // still counts.
        if (m_faults.isOn(fault::kFileNamesCreate))
            throw platform::Failure::standard(platform::kCantCreateObject, platform::progid::kFileNames);
        // Every file-name service gets the same counter by reference, which adds their calls up in
        // one total.
        return std::make_shared<RehearsedFileNames>(m_kit.newFileNames(), m_faults, m_fileNameCalls);
    });
    registry.add(platform::progid::kErrorMessages, [this]() -> std::shared_ptr<platform::Dispatchable> {
        if (m_faults.isOn(fault::kErrorsCreate))
            throw platform::Failure::standard(platform::kCantCreateObject, platform::progid::kErrorMessages);
        return std::make_shared<RehearsedErrorMessages>(m_kit.newErrorMessages(), m_faults);
    });
}

std::shared_ptr<platform::VariableService> RehearsedKit::variables() {
    if (m_faults.isOn(fault::kVariables))
        throw platform::Failure::standard(platform::kCantCreateObject, platform::kKitVariablesSource);
    // One shared object for all callers, so its count covers all their reads.
    return m_variables;
}

} // namespace player
