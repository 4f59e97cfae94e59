/*
 * Turns a change of the controller link into one log line: a loss with its reason, or a return
 * with the length of the outage and the time it began, all times in UTC.
 */
#include "plant/controller/ModbusLinkChange.h"

#include <cstdio>
#include <ctime>

namespace platform {

namespace {

std::string utc(std::chrono::system_clock::time_point when) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
    // Whole seconds go to gmtime_r and the remainder is printed as milliseconds: 1500 ms gives
    // second 1 and .500.
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch.count() / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(sinceEpoch.count() % 1000));
    return text;
}

} // namespace

std::string linkLine(const ModbusLinkChange& change) {
    std::string line = utc(change.at) + " controller " + change.endpoint + ": ";
    if (!change.up) return line + "controller link lost: " + change.reason;
    char lasted[32];
    // The double duration counts seconds with their fraction, so 12340 ms prints as 12.3 s.
    std::snprintf(lasted, sizeof lasted, "%.1f s",
                  std::chrono::duration<double>(change.at - change.downSince).count());
    return line + "controller link back, data flows again after " + lasted + " (lost at " +
           utc(change.downSince) + ")";
}

} // namespace platform
