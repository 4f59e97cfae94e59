#pragma once
// The kit's file-name service: "Standard\OstrelHeader\NAME.gif" to FOLDER/Standard/OstrelHeader/NAME.gif.
// It never resolves a name outside its folder: absolute names, drive letters, empty or ".."
// elements are refused, and so is a link beneath the folder that is absolute or climbs above it.
// The name it gives is free of links below the folder, so the loader opens what was checked.

#include "platform/kit/FileNameService.h"
#include "platform/runtime/Failure.h"
#include "platform/runtime/FaultSwitches.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace platform {

class KitFileNames : public FileNameService {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Answers are reused this long: the sixteen lamps of one refresh ask for two names, and the
    // folder is looked at again before the next refresh.
    static constexpr std::chrono::milliseconds kFresh{100};

    KitFileNames(const std::string& folder, const FaultSwitches& faults, long& calls, Clock clock = {});

    std::string fullName(const std::string& relativeName) override;

  private:
    const std::string& m_folder;
    const FaultSwitches& m_faults;
    long& m_calls;
    Clock m_clock;
    std::string m_resolvedIn;
    std::chrono::steady_clock::time_point m_resolvedAt{};
    std::map<std::string, std::string, std::less<>> m_resolved;
};

// The mapping alone, without counting or faults; fails with 52 "Bad file name or number" for a name
// that would leave the folder. A name that leads to no file comes back as spelled.
std::string resolveInFolder(const std::string& folder, const std::string& relativeName);

// The failure for a name whose links lead out of the folder; also for a platform that finds out
// where an opened file really lies.
Failure linkLeavesFolder(const std::string& relativeName);

} // namespace platform
