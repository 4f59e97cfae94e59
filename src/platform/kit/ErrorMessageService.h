#pragma once
// The kit's error-message service: answers "ErrMessage"(Nummer, Beschreibung, Quelle, Prozedur,
// ErsteMeldung) late-bound and keeps every report for the host. Where people look for reports, it
// also writes each one as a line to a stream (a program's standard error) and to the system log.

#include "platform/runtime/Dispatchable.h"

#include <chrono>
#include <iosfwd>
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

// Where reports go besides the log; both off unless the host switches them on, so a library in a
// test stays quiet.
struct ReportSinks {
    std::ostream* line{nullptr}; // one line per report, e.g. &std::cerr
    bool systemLog{false};       // syslog(3) at LOG_ERR; nothing on Windows
};

// One report on one line: "2026-12-22T15:10:56.123Z XOstrelHeader_Check HoleAufloesung: error 6:
// Overflow" (time in UTC, source, procedure, number, description; control characters as blanks,
// an empty field as "-").
std::string reportLine(const ErrorReport& report, std::chrono::system_clock::time_point when);

// Writes one report where the sinks say, now; also for the kit's own notices.
void tellReportSinks(const ReportSinks& sinks, const ErrorReport& report);

class ErrorMessageService : public Dispatchable {
  public:
    // The sinks are read at each report, so a host may switch them while instances live.
    ErrorMessageService(ErrorReportLog& log, const ReportSinks& sinks) : m_log(log), m_sinks(sinks) {}

    Variant call(std::string_view name, std::span<Variant* const> arguments) override;

  private:
    ErrorReportLog& m_log;
    const ReportSinks& m_sinks;
};

} // namespace platform
