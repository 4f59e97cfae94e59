#include "platform/kit/KitFileNames.h"

#include "platform/runtime/Failure.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace platform {

namespace {

constexpr int32_t kBadFileName = 52;

[[noreturn]] void refuse(const std::string& relativeName, const std::string& reason) {
    throw Failure(kBadFileName, "Bad file name or number: '" + relativeName + "' " + reason,
                  "HmiKitLib.KitFileNames");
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

} // namespace

KitFileNames::KitFileNames(const std::string& folder, const FaultSwitches& faults, long& calls)
    : m_folder(folder), m_faults(faults), m_calls(calls) {}

std::string KitFileNames::fullName(const std::string& relativeName) {
    ++m_calls;
    if (m_faults.isOn("filenames.call"))
        throw Failure(kObjectErrorBase + 3, "The file-name service can not resolve file names at the moment",
                      "HmiKitLib.KitFileNames");
    if (m_folder != m_resolvedIn) {
        m_resolved.clear();
        m_resolvedIn = m_folder;
    }
    auto known = m_resolved.find(relativeName);
    if (known != m_resolved.end()) return known->second;
    std::string resolved = resolveInFolder(m_folder, relativeName);
    constexpr size_t kRemembered = 64;
    if (m_resolved.size() >= kRemembered) m_resolved.clear();
    m_resolved.emplace(relativeName, resolved);
    return resolved;
}

std::string resolveInFolder(const std::string& folder, const std::string& relativeName) {
    if (folder.empty()) refuse(relativeName, "can not be resolved: no picture folder is set");
    if (relativeName.empty()) refuse(relativeName, "is empty");
    if (relativeName.find('\0') != std::string::npos) refuse(relativeName, "contains a NUL byte");
    // A colon would name a drive ("C:") or an alternate stream on Windows.
    if (relativeName.find(':') != std::string::npos) refuse(relativeName, "must not name a drive");
    if (relativeName.front() == '\\' || relativeName.front() == '/')
        refuse(relativeName, "must be relative to the picture folder");

    std::filesystem::path resolved = fromUtf8(folder);
    std::string_view rest = relativeName;
    while (true) {
        size_t separator = rest.find_first_of("\\/");
        std::string_view element = rest.substr(0, separator);
        if (element.empty() || element == "." || element == "..")
            refuse(relativeName, "has an empty, '.' or '..' element");
        resolved /= fromUtf8(element);
        if (separator == std::string_view::npos) break;
        rest.remove_prefix(separator + 1);
    }
    // The checks above should already keep the name inside; the path itself has the last word.
    if (!liesInside(fromUtf8(folder), resolved)) refuse(relativeName, "lies outside the picture folder");
    return toUtf8(resolved);
}

} // namespace platform
