#pragma once
// The kit's services as a rehearsal hands them to the component: each passes its calls on to the
// kit's own, counts them, and fails them while its fault is on, the way a real kit's service fails.

#include "ostrel-check/FaultSwitches.h"
#include "platform/services/FileNameService.h"
#include "platform/services/VariableService.h"

#include <memory>
#include <string>

namespace player {

class RehearsedVariables : public platform::VariableService {
  public:
    RehearsedVariables(std::shared_ptr<platform::VariableService> kit, const FaultSwitches& faults)
        : m_kit(std::move(kit)), m_faults(faults) {}

    // Fails with 429 while the "variables" fault is on.
    platform::Variant read(const std::string& name) override;
    // Reads asked for, failed ones too.
    long reads() const { return m_reads; }

  private:
    std::shared_ptr<platform::VariableService> m_kit;
    const FaultSwitches& m_faults;
    long m_reads{0};
};

class RehearsedFileNames : public platform::FileNameService {
  public:
    RehearsedFileNames(std::shared_ptr<platform::FileNameService> kit, const FaultSwitches& faults,
                       long& calls)
        : m_kit(std::move(kit)), m_faults(faults), m_calls(calls) {}

    // Counts the call, failed ones too; fails while the "filenames.call" fault is on.
    std::string fullName(const std::string& relativeName) override;

  private:
    std::shared_ptr<platform::FileNameService> m_kit;
    const FaultSwitches& m_faults;
    long& m_calls;
};

class RehearsedErrorMessages : public platform::Dispatchable {
  public:
    RehearsedErrorMessages(std::shared_ptr<platform::Dispatchable> kit, const FaultSwitches& faults)
        : m_kit(std::move(kit)), m_faults(faults) {}

    // A well-formed "ErrMessage" fails while the "errors.call" fault is on, and is not recorded.
    platform::Variant call(std::string_view name, std::span<platform::Variant* const> arguments) override;

  private:
    std::shared_ptr<platform::Dispatchable> m_kit;
    const FaultSwitches& m_faults;
};

} // namespace player
