#pragma once
// Where ostrel-check finds its assets (lamp pictures and language files): the folder the user names,
// else the one a marker beside the executable names (a build tree), else the installed share folder.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace player {

// Installed, the program is <prefix>/bin/ostrel-check and its assets are <prefix>/share/ostrel-header-check.
inline constexpr const char* kInstalledAssets = "share/ostrel-header-check";
// A build writes this file beside the executable: one line naming the assets folder.
inline constexpr const char* kAssetMarker = "ostrel-check.assets";
inline constexpr const char* kAssetVariable = "OSTREL_ASSETS";

class AssetsMissing : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct AssetSearch {
    std::string given;                // --assets DIR, or empty
    std::string environment;          // OSTREL_ASSETS, or empty
    std::filesystem::path executable; // this program's file, or empty when it cannot be told
};

// The assets folder as UTF-8 text. A folder given or set is taken as it is or refused, never passed
// over; AssetsMissing names every place looked at and how to point the program at its assets.
std::string findAssetFolder(const AssetSearch& search);

// The search this process makes: `given`, the environment and the running executable.
AssetSearch assetSearchFor(const std::string& given);

} // namespace player
