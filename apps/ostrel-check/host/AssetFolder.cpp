/*
 * Chooses the assets folder from up to four places: the --assets argument, the environment
 * variable, the folder named by the marker beside the executable, and the installed share folder.
 * The first two are final, so a wrong one throws at once; the last two are tried in turn and their
 * reasons for failing gathered into one message. All places pass the same check for the lamp
 * pictures and the language files.
 */
#include "ostrel-check/AssetFolder.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace player {

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 inside; Windows would read a narrow path in its ANSI code page.
fs::path fromUtf8(const std::string& text) {
    // The char8_t string makes the path constructor read the bytes as UTF-8 on each platform.
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string toUtf8(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Why `folder` cannot serve as the assets folder; empty when it can.
std::string whatIsMissing(const fs::path& folder) {
    // With an error code these checks do not throw; a folder that cannot be examined counts as
    // missing.
    std::error_code ignored;
    if (!fs::exists(folder, ignored)) return "does not exist";
    if (!fs::is_directory(folder, ignored)) return "is not a folder";
    if (!fs::is_directory(folder / "Standard" / "OstrelHeader", ignored))
        return "holds no lamp pictures (Standard/OstrelHeader)";
    if (!fs::is_directory(folder / "lang", ignored)) return "holds no language files (lang)";
    return {};
}

std::string namedFolder(const std::string& folder, const std::string& namedBy) {
    // A relative folder is resolved against the current directory, so message and result show the
    // full path.
    fs::path path = fs::absolute(fromUtf8(folder));
    std::string missing = whatIsMissing(path);
    if (!missing.empty())
        throw AssetsMissing("the assets folder " + toUtf8(path) + " (from " + namedBy + ") " + missing +
                            ".\nGive the folder that holds Standard/OstrelHeader and lang.");
    return toUtf8(path);
}

// The first line of the marker file, without the line end; empty when there is no marker.
std::string markerLine(const fs::path& marker) {
    // A marker that cannot be opened leaves the line empty, as an empty first line does.
    std::ifstream in(marker);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

fs::path thisExecutable() {
#ifdef _WIN32
    std::wstring name(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    // A result equal to the buffer size means the name was cut off, which counts as unknown.
    if (length == 0 || length == name.size()) return {};
    name.resize(length);
    return fs::path(name);
#else
    std::error_code failed;
    fs::path file = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::path() : file;
#endif
}

} // namespace

std::string findAssetFolder(const AssetSearch& search) {
    if (!search.given.empty()) return namedFolder(search.given, "--assets");
    if (!search.environment.empty()) return namedFolder(search.environment, kAssetVariable);

    std::vector<std::string> looked;
    if (search.executable.empty()) {
        looked.push_back("nowhere beside the program: where it runs from cannot be told");
    } else {
        fs::path beside = search.executable.parent_path();
        fs::path marker = beside / kAssetMarker;
        std::string named = markerLine(marker);
        if (named.empty()) {
            looked.push_back(toUtf8(marker) + ": no such file (a build writes it)");
        } else {
            // A relative name counts from the executable's folder; an absolute one replaces it.
            fs::path folder = beside / fromUtf8(named);
            std::string missing = whatIsMissing(folder);
            if (missing.empty()) return toUtf8(folder);
            looked.push_back(toUtf8(folder) + " (named by " + toUtf8(marker) + ") " + missing);
        }
        // From /usr/bin/ostrel-check this gives /usr/share/ostrel-header-check.
        fs::path installed = beside.parent_path() / kInstalledAssets;
        std::string missing = whatIsMissing(installed);
        if (missing.empty()) return toUtf8(installed);
        looked.push_back(toUtf8(installed) + " " + missing);
    }

    std::string message = "cannot find the assets (lamp pictures and language files). Looked at:\n";
    for (const std::string& place : looked)
        message += "  " + place + "\n";
    message += "Give the folder with --assets DIR or set " + std::string(kAssetVariable) + "=DIR.";
    throw AssetsMissing(message);
}

AssetSearch assetSearchFor(const std::string& given) {
    const char* environment = std::getenv(kAssetVariable);
    // getenv gives null for an unset variable, from which no std::string may be made; unset and
    // empty both mean not given.
    return {given, environment ? environment : "", thisExecutable()};
}

} // namespace player
