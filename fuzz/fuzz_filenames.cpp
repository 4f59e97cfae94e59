// The kit's file-name service on fuzzed names: a name is refused with 52, or it resolves to a path
// inside the picture folder. The path is checked on its own terms (lexically and with the links of
// the real folder resolved), not by trusting the mapping; the service answers as the mapping does,
// also when it answers from what it remembered.

#include "platform/kit/KitFileNames.h"
#include "platform/runtime/Failure.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kBadFileName = 52;

[[noreturn]] void fault(const char* what, const std::string& name, const std::string& detail) {
    std::fprintf(stderr, "file-name fault: %s: name '%s': %s\n", what, name.c_str(), detail.c_str());
    std::abort();
}

// A real picture folder with the lamps' subfolders, made once per process and removed at its end.
class PictureFolder {
  public:
    PictureFolder()
        : m_top(fs::temp_directory_path() / ("ostrel-fuzz-filenames-" + std::to_string(getpid()))),
          m_folder(m_top / "pictures") {
        fs::create_directories(m_folder / "Standard" / "OstrelHeader");
    }
    ~PictureFolder() {
        std::error_code ignored;
        fs::remove_all(m_top, ignored);
    }
    const fs::path& path() const { return m_folder; }

  private:
    fs::path m_top;
    fs::path m_folder;
};

const fs::path& pictureFolder() {
    static const PictureFolder folder;
    return folder.path();
}

// "/a/b/" and "/a/b" name the same folder.
fs::path withoutTrailingSeparator(fs::path path) {
    if (!path.empty() && path.filename().empty()) path = path.parent_path();
    return path;
}

bool strictlyInside(const fs::path& folder, const fs::path& candidate) {
    const fs::path base = withoutTrailingSeparator(folder);
    const fs::path inner = withoutTrailingSeparator(candidate);
    auto [baseEnd, innerEnd] = std::mismatch(base.begin(), base.end(), inner.begin(), inner.end());
    return baseEnd == base.end() && innerEnd != inner.end();
}

std::optional<std::string> resolved(const std::string& folder, const std::string& name) {
    try {
        return platform::resolveInFolder(folder, name);
    } catch (const platform::Failure& failure) {
        if (failure.number() != kBadFileName)
            fault("refused with another number", name, failure.description());
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string base = pictureFolder().string();
    // The same folder as a host might spell it.
    const std::array<std::string, 5> spellings = {base, base + "/", base + "//", base + "/./",
                                                  base + "/../pictures"};
    const std::string& folder = spellings[data[0] % spellings.size()];
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<std::string> path = resolved(folder, name);

    // The service answers as the mapping does, the second time from what it remembered.
    platform::KitFileNames service(folder);
    for (int round = 0; round < 2; ++round) {
        std::optional<std::string> answer;
        try {
            answer = service.fullName(name);
        } catch (const platform::Failure&) {
        }
        if (answer != path)
            fault("the service answered otherwise than the mapping", name, answer.value_or("(none)"));
    }
    if (!path) return 0;

    std::error_code error;
    const fs::path lexicalFolder = fs::absolute(folder, error).lexically_normal();
    const fs::path lexicalPath = fs::absolute(*path, error).lexically_normal();
    if (!error && !strictlyInside(lexicalFolder, lexicalPath)) fault("lies outside the folder", name, *path);

    const fs::path realFolder = fs::weakly_canonical(folder, error);
    if (error) return 0;
    const fs::path realPath = fs::weakly_canonical(*path, error);
    if (!error && !strictlyInside(realFolder, realPath))
        fault("lies outside the folder once links are followed", name, realPath.string());
    return 0;
}
