#pragma once
// The kit's file-name service: "Standard\OstrelHeader\NAME.gif" to FOLDER/Standard/OstrelHeader/NAME.gif.
// It never resolves a name outside its folder: absolute names, drive letters, empty or ".."
// elements are refused, and so is a link beneath the folder that is absolute or climbs above it.
// The name it gives is free of links below the folder, so the loader opens what was checked.

#include "platform/runtime/Failure.h"
#include "platform/services/FileNameService.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace platform {

// What a walk saw of one path beneath the folder: nothing there (or nothing readable), a plain
// entry, or a link and where it points.
struct LinkLook {
    enum Kind { Missing, Plain, Link } kind{Missing};
    std::filesystem::path target;
};
// The looks of one round, by path: names in the same folders look at those folders once a round.
using LinkLooks = std::map<std::string, LinkLook, std::less<>>;

class KitFileNames : public FileNameService {
  public:
    // The number of the round of picture loads now open, 0 outside one (Backend::pictureRound).
    using Round = std::function<uint64_t()>;

    // Answers are reused within one round: the sixteen lamps of a refresh ask for two names, and
    // the folder is looked at again in the next round. Without rounds every name is resolved.
    explicit KitFileNames(const std::string& folder, Round round = {});

    std::string fullName(const std::string& relativeName) override;

  private:
    const std::string& m_folder;
    Round m_round;
    std::string m_resolvedIn;
    uint64_t m_resolvedInRound{0};
    std::map<std::string, std::string, std::less<>> m_resolved;
    LinkLooks m_looks;
};

// The mapping alone, without reusing answers; fails with 52 "Bad file name or number" for a name
// that would leave the folder. A name that leads to no file comes back as spelled.
std::string resolveInFolder(const std::string& folder, const std::string& relativeName);

// The failure for a name whose links lead out of the folder; also for a platform that finds out
// where an opened file really lies.
Failure linkLeavesFolder(const std::string& relativeName);

} // namespace platform
