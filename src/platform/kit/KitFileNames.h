#pragma once
// The kit's file-name service: "Standard\OstrelHeader\NAME.gif" to FOLDER/Standard/OstrelHeader/NAME.gif.
// It never resolves a name outside its folder: absolute names, drive letters, empty or ".."
// elements are refused, and so is a link beneath the folder that is absolute or climbs above it.
// The name it gives is free of links below the folder. Where the kernel can (openat2), a name is
// checked by opening it beneath the folder with links refused, in one call, and the opened file is
// handed to the picture loader, so the loader reads what was checked; a name with links on its way
// is walked first and its link-free name opened the same way.

#include "platform/kit/KitFileNamesBeneath.h"
#include "platform/runtime/Failure.h"
#include "platform/services/FileNameService.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // The number of the round of picture loads now open, 0 outside one (PictureSource::round).
    using Round = std::function<uint64_t()>;
    // Hears each refusal (failure 52) before it goes to the caller.
    using Refused = std::function<void(const std::string& relativeName, const Failure& refusal)>;
    // Where the file opened for a name goes, under the full name given for it: the picture loader
    // (PictureSource::offer). Without it the file is closed again once checked.
    using Opened = std::function<void(const std::string& fullName, OpenedFile file)>;
    // How names are checked: by the kernel where it can, else by walking them; or by walking alone,
    // as on a kernel without openat2.
    enum class Check { KernelWhereAvailable, WalkOnly };

    // Answers are reused within one round: the sixteen lamps of a refresh ask for two names, and
    // the folder is looked at again in the next round. Without rounds every name is resolved.
    explicit KitFileNames(const std::string& folder, Round round = {}, Refused refused = {},
                          Opened opened = {}, Check check = Check::KernelWhereAvailable);

    std::string fullName(const std::string& relativeName) override;

  private:
    std::string resolveInRound(const std::string& relativeName);
    void resolved(const std::string& relativeName, LinkLooks* looks, std::string& answer);

    const std::string& m_folder;
    Round m_round;
    Refused m_refused;
    Opened m_opened;
    bool m_kernelChecks{true};
    // The folder as the kernel's checks start from it, kept open while the folder's name stays:
    // a re-show checks its two names without opening the folder again.
    std::unique_ptr<KitFileNamesBeneath> m_beneath;
    std::string m_beneathFolder;
    std::string m_spelled; // the name being checked, as its elements below the folder
    std::string m_joinedFolder;
    std::string m_folderPrefix; // m_joinedFolder as the start of a full name, '/' at its end
    std::string m_resolvedIn;
    uint64_t m_resolvedInRound{0};
    // This round's answers; their strings are written over in the next round, not made anew.
    struct Answer {
        std::string relativeName;
        std::string fullName;
    };
    std::vector<Answer> m_answers;
    size_t m_answerCount{0};
    LinkLooks m_looks;
};

// The mapping alone, without reusing answers; fails with 52 "Bad file name or number" for a name
// that would leave the folder. A name that leads to no file comes back as spelled.
std::string resolveInFolder(const std::string& folder, const std::string& relativeName);

// The failure for a name whose links lead out of the folder; also for a platform that finds out
// where an opened file really lies.
Failure linkLeavesFolder(const std::string& relativeName);

} // namespace platform
