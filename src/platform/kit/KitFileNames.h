#pragma once
// The kit's file-name service: "Standard\OstrelHeader\NAME.gif" to FOLDER/Standard/OstrelHeader/NAME.gif.
// It never resolves a name outside its folder: absolute names, drive letters, empty or ".."
// elements are refused, and the resolved path is checked to lie inside the folder.

#include "platform/kit/FileNameService.h"
#include "platform/runtime/FaultSwitches.h"

#include <map>
#include <string>

namespace platform {

class KitFileNames : public FileNameService {
  public:
    KitFileNames(const std::string& folder, const FaultSwitches& faults, long& calls);

    std::string fullName(const std::string& relativeName) override;

  private:
    const std::string& m_folder;
    const FaultSwitches& m_faults;
    long& m_calls;
    // Names already resolved in the folder as it was then: the mapping depends on nothing else, and
    // working it out costs more than the picture load it serves.
    std::string m_resolvedIn;
    std::map<std::string, std::string, std::less<>> m_resolved;
};

// The mapping alone, without counting or faults; fails with 52 "Bad file name or number" for a name
// that would leave the folder.
std::string resolveInFolder(const std::string& folder, const std::string& relativeName);

} // namespace platform
