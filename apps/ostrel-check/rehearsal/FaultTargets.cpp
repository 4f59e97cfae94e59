/*
 * Decides which texts name a fault and builds the name under which a file's picture fault is
 * looked up. pictureTarget() works on the path's text alone, so the file need not exist, and it
 * joins the parts with backslashes on every system.
 */
#include "ostrel-check/FaultTargets.h"

#include <algorithm>
#include <filesystem>

namespace player::fault {

namespace {

// Names are UTF-8 inside; a plain std::string would be read in the system's code page on Windows.
std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::filesystem::path absoluteNormal(const std::string& text) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(fromUtf8(text), error).lexically_normal();
    return error ? std::filesystem::path() : path;
}

} // namespace

bool isTarget(std::string_view target) {
    if (std::find(kTargets.begin(), kTargets.end(), target) != kTargets.end()) return true;
    // The bare prefix is no target; a name must follow it.
    return target.starts_with(kPicture) && target.size() > kPicture.size();
}

std::string targetList() {
    std::string list;
    for (std::string_view target : kTargets)
        list.append(target).append(", ");
    // Drops the ", " left after the last name.
    list.resize(list.size() - 2);
    return list + " or " + std::string(kPicture) + "RELATIVE_NAME";
}

std::string pictureTarget(const std::string& folder, const std::string& fileName) {
    std::filesystem::path relative;
    if (!folder.empty()) relative = absoluteNormal(fileName).lexically_relative(absoluteNormal(folder));
    // With the folder /pics, /pics/a/b.gif becomes "picture:a\b.gif". A path that starts with ".."
    // lies outside, and "." is the folder itself.
    bool below = !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
    if (!below) relative = fromUtf8(fileName);
    std::string name(kPicture);
    for (const std::filesystem::path& element : relative) {
        std::u8string text = element.u8string();
        // The root adds no part: /tmp/x.gif outside the folder becomes "picture:tmp\x.gif".
        if (text.empty() || text == u8"/") continue;
        if (name.size() > kPicture.size()) name += '\\';
        name.append(text.begin(), text.end());
    }
    return name;
}

} // namespace player::fault
