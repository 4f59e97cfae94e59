/*
 * Passes each call on to the kit's own service unless the matching fault is on, in which case it
 * throws and the kit is not reached. The switches are looked up on every call, so a service
 * already handed out starts or stops failing as they change.
 */
#include "ostrel-check/RehearsedServices.h"

#include "ostrel-check/FaultTargets.h"
#include "platform/kit/KitVariables.h"
#include "platform/runtime/Failure.h"

namespace player {

platform::Variant RehearsedVariables::read(const std::string& name) {
    // Counted before the fault is looked up, so that failed reads are included.
    ++m_reads;
    if (m_faults.isOn(fault::kVariables))
        throw platform::Failure::standard(platform::kCantCreateObject, platform::kKitVariablesSource);
    return m_kit->read(name);
}

std::string RehearsedFileNames::fullName(const std::string& relativeName) {
    ++m_calls;
    if (m_faults.isOn(fault::kFileNamesCall))
        throw platform::Failure(platform::kObjectErrorBase + 3,
                                "The file-name service can not resolve file names at the moment",
                                "HmiKitLib.KitFileNames");
    return m_kit->fullName(relativeName);
}

platform::Variant RehearsedErrorMessages::call(std::string_view name,
                                               std::span<platform::Variant* const> arguments) {
    // A call the kit's service refuses anyway is refused by it, as without the fault.
    constexpr size_t kErrMessageArguments = 5;
    // Only the name with exactly five arguments meets the fault; with four, the call goes on to
    // the kit even while the fault is on.
    if (platform::isSameName(name, "ErrMessage") && arguments.size() == kErrMessageArguments &&
        m_faults.isOn(fault::kErrorsCall))
        throw platform::Failure(
            platform::kObjectErrorBase + 2,
            "The error-message service can not take reports at the moment; the report was not recorded",
            "HmiKitLib.KitErrMessage");
    return m_kit->call(name, arguments);
}

} // namespace player
