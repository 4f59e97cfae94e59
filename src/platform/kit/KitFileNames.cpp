#include "platform/kit/KitFileNames.h"

#include "platform/runtime/Failure.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr int32_t kBadFileName = 52;

Failure badFileName(const std::string& relativeName, const std::string& reason) {
    return Failure(kBadFileName, "Bad file name or number: '" + relativeName + "' " + reason,
                   "HmiKitLib.KitFileNames");
}

[[noreturn]] void refuse(const std::string& relativeName, const std::string& reason) {
    throw badFileName(relativeName, reason);
}

// Names are UTF-8 inside; a plain std::string would be read in the system's code page on Windows.
std::filesystem::path fromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string toUtf8(const std::filesystem::path& path) {
    std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// Absolute and lexically normal; empty when the working folder can not be read.
std::filesystem::path absoluteNormal(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path normal = std::filesystem::absolute(path, error).lexically_normal();
    if (error) return {};
    // "/a/b/" normalizes with an empty last element; it names the same folder as "/a/b".
    if (!normal.empty() && normal.filename().empty()) normal = normal.parent_path();
    return normal;
}

bool liesInside(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
    std::filesystem::path base = absoluteNormal(folder);
    std::filesystem::path inner = absoluteNormal(candidate);
    if (base.empty() || inner.empty()) return false;
    auto [baseEnd, innerEnd] = std::mismatch(base.begin(), base.end(), inner.begin(), inner.end());
    return baseEnd == base.end() && innerEnd != inner.end();
}

// The elements of a relative name (UTF-8, '/' between elements), last first, so that the walk
// takes the next one from the back. Strings, not paths: a walk splits and joins names often.
using Pending = std::vector<std::string>;

void pushElements(Pending& pending, std::string_view relative) {
    while (true) {
        const size_t separator = relative.rfind('/');
        pending.emplace_back(relative.substr(separator == std::string_view::npos ? 0 : separator + 1));
        if (separator == std::string_view::npos) return;
        relative.remove_suffix(relative.size() - separator);
    }
}

LinkLook lookNow(const std::filesystem::path& candidate) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(candidate, error);
    if (error || !std::filesystem::exists(status)) return {};
    if (!std::filesystem::is_symlink(status)) return {LinkLook::Plain, {}};
    std::filesystem::path target = std::filesystem::read_symlink(candidate, error);
    if (error) return {};
    return {LinkLook::Link, std::move(target)};
}

// Within a round a path is looked at once; what was seen is forgotten when the round ends. Without
// a round (no looks) every path is looked at anew.
LinkLook lookAt(const std::string& candidate, LinkLooks* looks) {
    if (!looks) return lookNow(fromUtf8(candidate));
    auto seen = looks->find(candidate);
    if (seen == looks->end()) seen = looks->emplace(candidate, lookNow(fromUtf8(candidate))).first;
    return seen->second;
}

// Follows the links of a name step by step, each step staying beneath the folder, as the kernel's
// RESOLVE_BENEATH does: a link may neither be absolute nor climb above the folder. Gives the
// link-free name below the folder, or nothing where the name leads to no file: the loader then
// fails on the name itself.
std::optional<std::string> followLinks(const std::string& folder, Pending pending,
                                       const std::string& relativeName, LinkLooks* looks) {
    constexpr int kMostLinks = 40; // as many as the kernel follows in one lookup
    std::string inside;
    int links = 0;
    while (!pending.empty()) {
        std::string element = std::move(pending.back());
        pending.pop_back();
        if (element.empty() || element == ".") continue;
        if (element == "..") {
            if (inside.empty()) throw linkLeavesFolder(relativeName);
            const size_t last = inside.rfind('/');
            inside.resize(last == std::string::npos ? 0 : last);
            continue;
        }
        std::string candidate = folder;
        candidate.append("/").append(inside).append(inside.empty() ? "" : "/").append(element);
        const LinkLook look = lookAt(candidate, looks);
        if (look.kind == LinkLook::Missing) return std::nullopt;
        if (look.kind == LinkLook::Plain) {
            inside.append(inside.empty() ? "" : "/").append(element);
            continue;
        }
        if (++links > kMostLinks) return std::nullopt;
        if (look.target.has_root_path()) throw linkLeavesFolder(relativeName);
        pushElements(pending, toUtf8(look.target));
    }
    if (inside.empty()) return std::nullopt; // the folder itself is no picture
    return inside;
}

// The name as its elements below the folder, '/' between them; refuses a name that could leave it.
void spelledBeneath(const std::string& folder, const std::string& relativeName, std::string& spelled) {
    if (folder.empty()) refuse(relativeName, "can not be resolved: no picture folder is set");
    if (relativeName.empty()) refuse(relativeName, "is empty");
    if (relativeName.find('\0') != std::string::npos) refuse(relativeName, "contains a NUL byte");
    // A colon would name a drive ("C:") or an alternate stream on Windows.
    if (relativeName.find(':') != std::string::npos) refuse(relativeName, "must not name a drive");
    if (relativeName.front() == '\\' || relativeName.front() == '/')
        refuse(relativeName, "must be relative to the picture folder");

    // One pass over the characters: find_first_of with a set looks each character up in the set.
    spelled.assign(relativeName);
    size_t elementStart = 0;
    for (size_t i = 0; i <= spelled.size(); ++i) {
        const bool end = i == spelled.size();
        if (!end && spelled[i] != '\\' && spelled[i] != '/') continue;
        const std::string_view element(spelled.data() + elementStart, i - elementStart);
        if (element.empty() || element == "." || element == "..")
            refuse(relativeName, "has an empty, '.' or '..' element");
        if (!end) spelled[i] = '/';
        elementStart = i + 1;
    }
}

// The link-free name below the folder, or the name as spelled where it leads to no file.
std::optional<std::string> walked(const std::string& folder, const std::string& spelled,
                                  const std::string& relativeName, LinkLooks* looks) {
    Pending pending;
    pushElements(pending, spelled);
    return followLinks(folder, std::move(pending), relativeName, looks);
}

std::string resolve(const std::string& folder, const std::string& relativeName, LinkLooks* looks) {
    std::string spelled;
    spelledBeneath(folder, relativeName, spelled);
    // What the loader opens later is the link-free name, so it is what was checked here.
    const std::filesystem::path base = fromUtf8(folder);
    std::filesystem::path resolved =
        base / fromUtf8(walked(folder, spelled, relativeName, looks).value_or(spelled));
    // The checks above should already keep the name inside; the path itself has the last word.
    if (!liesInside(base, resolved)) refuse(relativeName, "lies outside the picture folder");
    return toUtf8(resolved);
}

} // namespace

KitFileNames::KitFileNames(const std::string& folder, Round round, Refused refused, Opened opened,
                           Check check)
    : m_folder(folder), m_round(std::move(round)), m_refused(std::move(refused)), m_opened(std::move(opened)),
      m_kernelChecks(check == Check::KernelWhereAvailable) {}

std::string KitFileNames::fullName(const std::string& relativeName) {
    try {
        return resolveInRound(relativeName);
    } catch (const Failure& refusal) {
        // The caller may say nothing of it: a lamp then stays blank without a word.
        if (m_refused && refusal.number() == kBadFileName) m_refused(relativeName, refusal);
        throw;
    }
}

std::string KitFileNames::resolveInRound(const std::string& relativeName) {
    const uint64_t round = m_round ? m_round() : 0;
    if (round == 0) {
        std::string answer;
        resolved(relativeName, nullptr, answer);
        return answer;
    }
    if (m_folder != m_resolvedIn || round != m_resolvedInRound) {
        m_answerCount = 0;
        m_looks.clear();
        m_resolvedIn = m_folder;
        m_resolvedInRound = round;
    }
    for (size_t i = 0; i < m_answerCount; ++i) {
        if (m_answers[i].relativeName == relativeName) return m_answers[i].fullName;
    }
    constexpr size_t kRemembered = 64;
    if (m_answerCount >= kRemembered) {
        m_answerCount = 0;
        m_looks.clear();
    }
    if (m_answerCount == m_answers.size()) m_answers.emplace_back();
    Answer& answer = m_answers[m_answerCount];
    resolved(relativeName, &m_looks, answer.fullName);
    answer.relativeName = relativeName;
    ++m_answerCount;
    return answer.fullName;
}

void KitFileNames::resolved(const std::string& relativeName, LinkLooks* looks, std::string& answer) {
    if (!m_kernelChecks) {
        answer = resolve(m_folder, relativeName, looks);
        return;
    }
    spelledBeneath(m_folder, relativeName, m_spelled);
    if (!m_beneath || !m_beneath->opened() || m_beneathFolder != m_folder) {
        m_beneath = std::make_unique<KitFileNamesBeneath>(m_folder);
        m_beneathFolder = m_folder;
    }
    BeneathLook look = m_beneath->open(m_spelled);
    const std::string* inside = &m_spelled;
    if (look.kind == BeneathLook::Unavailable) {
        m_kernelChecks = false; // this kernel will not check names for us: walk them from now on
        m_beneath.reset();
        answer = resolve(m_folder, relativeName, looks);
        return;
    }
    if (look.kind == BeneathLook::Leaves) throw linkLeavesFolder(relativeName);
    std::optional<std::string> linkFree;
    if (look.kind == BeneathLook::LinkMet) {
        // Links that stay beneath the folder are served by their link-free name, which the kernel
        // then opens with links refused: a link put in after the walk is not followed.
        linkFree = walked(m_folder, m_spelled, relativeName, looks);
        look = {};
        if (linkFree) {
            inside = &*linkFree;
            look = m_beneath->open(*inside);
            if (look.kind != BeneathLook::Opened) look = {};
        }
    }
    // The kernel kept the name beneath the folder: the full name is the two joined, spelled as the
    // walk spells it (the folder as a path, in its generic form).
    if (m_joinedFolder != m_folder) {
        m_joinedFolder = m_folder;
        m_folderPrefix = toUtf8(fromUtf8(m_folder) / std::filesystem::path());
    }
    answer.assign(m_folderPrefix).append(*inside);
    // Nothing opened: the loader is told so, and does not open the name on its own.
    if (m_opened) m_opened(answer, std::move(look.file));
}

std::string resolveInFolder(const std::string& folder, const std::string& relativeName) {
    return resolve(folder, relativeName, nullptr);
}

Failure linkLeavesFolder(const std::string& relativeName) {
    return badFileName(relativeName, "lies outside the picture folder: a link on its way leads out of it");
}

} // namespace platform
