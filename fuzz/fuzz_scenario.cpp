// The scenario player on fuzzed scenarios, headless: every run ends played (0) or at a malformed
// line (2), never with the player failing (1), which would mean that something unforeseen, such as
// a failure of the component, reached the host. Scenarios that would write files (snapshot) or let
// more than a minute pass in one step are left out: they add nothing but time and litter.

#include "ostrel-check/ScenarioPlayer.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

constexpr int64_t kLongestStep = 60 * 1000;

bool worthPlaying(const std::string& scenario) {
    std::istringstream lines(scenario);
    std::string line;
    while (std::getline(lines, line)) {
        const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        if (!object.is_object()) continue;
        auto op = object.find("op");
        if (op == object.end() || !op->is_string()) continue;
        if (*op == "snapshot") return false;
        auto ms = object.find("ms");
        if (*op == "advance" && ms != object.end() && ms->is_number() && ms->get<double>() > kLongestStep)
            return false;
    }
    return true;
}

// Relative paths of the scenario ("pictures") are taken from an empty folder of this process,
// removed at its end.
class BaseFolder {
  public:
    BaseFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("ostrel-fuzz-scenario-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~BaseFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

const std::filesystem::path& baseFolder() {
    static const BaseFolder folder;
    return folder.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string scenario(reinterpret_cast<const char*>(data), size);
    if (!worthPlaying(scenario)) return -1;
    player::PlayOptions options;
    options.sourceName = "fuzzed";
    options.backend = "headless";
    options.baseFolder = baseFolder();
    options.pictureFolder = OSTREL_ASSETS_DIR;
    std::istringstream in(scenario);
    std::ostringstream out;
    std::ostringstream err;
    const int status = player::runScenario(in, out, err, options);
    if (status != player::kPlayed && status != player::kMalformed) {
        std::fprintf(stderr, "the player failed (%d):\n%s\n", status, err.str().c_str());
        std::abort();
    }
    return 0;
}
