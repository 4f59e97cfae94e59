/*
 * Takes error reports through a late-bound call, tells the sinks and keeps each report in a log
 * that belongs to the host. Both sinks share one report text; the stream's line puts the UTC time
 * in front of it. The log and the sinks are held by reference, so they must outlive the service.
 */
#include "platform/kit/ErrorMessageService.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <cctype>
#include <cstdio>
#include <ostream>

#ifndef _WIN32
#include <syslog.h>
#endif

namespace platform {

namespace {

// The dispatcher's argument coercion: whatever does not convert is a type mismatch.
template <class Convert> auto converted(Convert&& convert) {
    // Only a Failure becomes a type mismatch; exceptions of other types pass through unchanged.
    try {
        return convert();
    } catch (const Failure&) {
        raise(kTypeMismatch);
    }
}

// A report stays one line whatever its texts hold.
std::string field(const std::string& text) {
    if (text.empty()) return "-";
    std::string cleaned = text;
    for (char& c : cleaned) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast keeps UTF-8 letters intact.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return cleaned;
}

// Without the time: the system log stamps its entries itself.
std::string reportText(const ErrorReport& report) {
    return field(report.source) + " " + field(report.procedure) + ": error " +
           toText(Variant(report.number)) + ": " + field(report.description);
}

std::string utcTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // The clock may tick finer than milliseconds; cutting it down first makes the subseconds a
    // number from 0 to 999, which fits the three digits printed.
    const auto milliseconds = floor<std::chrono::milliseconds>(when);
    const auto day = floor<days>(milliseconds);
    const year_month_day date{day};
    const hh_mm_ss time{milliseconds - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

} // namespace

std::string reportLine(const ErrorReport& report, std::chrono::system_clock::time_point when) {
    return utcTime(when) + " " + reportText(report);
}

Variant ErrorMessageService::call(std::string_view name, std::span<Variant* const> arguments) {
    if (!isSameName(name, "ErrMessage")) raise(kNotSupported);
    expectArgumentCount(arguments, 5);
    // All five arguments are converted before anything is told or stored, so a call with a bad
    // argument leaves neither a line nor a log entry.
    ErrorReport report;
    report.number = converted([&] { return toDouble(*arguments[0]); });
    report.description = converted([&] { return toText(*arguments[1]); });
    report.source = converted([&] { return toText(*arguments[2]); });
    report.procedure = converted([&] { return toText(*arguments[3]); });
    report.firstReport = converted([&] { return toBoolean(*arguments[4]); });
    // The sinks come first because the next step moves the texts out of the report.
    tellReportSinks(m_sinks, report);
    m_log.push_back(std::move(report));
    return {};
}

void tellReportSinks(const ReportSinks& sinks, const ErrorReport& report) {
    // The flush puts each line out at once, even if the program ends soon after.
    if (sinks.line) *sinks.line << reportLine(report, std::chrono::system_clock::now()) << std::endl;
#ifndef _WIN32
    // The text goes in as an argument to "%s", so a percent sign in a description is not read as a
    // format.
    if (sinks.systemLog) syslog(LOG_USER | LOG_ERR, "%s", reportText(report).c_str());
#endif
}

} // namespace platform
