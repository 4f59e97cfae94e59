#pragma once
// The kit's error-message service: answers "ErrMessage"(Nummer, Beschreibung, Quelle, Prozedur,
// ErsteMeldung) late-bound and keeps every report for the host.

#include "platform/runtime/Dispatchable.h"
#include "platform/runtime/FaultSwitches.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ErrorReport {
    double number{0};
    std::string description;
    std::string source;
    std::string procedure;
    bool firstReport{false};
};

// Shared by every instance of the service, so the host sees all reports whichever instance took them.
using ErrorReportLog = std::vector<ErrorReport>;

class ErrorMessageService : public Dispatchable {
  public:
    ErrorMessageService(ErrorReportLog& log, const FaultSwitches& faults) : m_log(log), m_faults(faults) {}

    Variant call(std::string_view name, std::span<Variant* const> arguments) override;

  private:
    ErrorReportLog& m_log;
    const FaultSwitches& m_faults;
};

} // namespace platform
