/*
 * Prepares a folder for numbered PNG frames and builds the file names in it. Construction makes
 * the folder and then deletes what matches the frame pattern, in that order because the second
 * step lists the folder. A failure of either step leaves the constructor as a std::runtime_error.
 */
#include "ostrel-check/DemoFrameFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace player {

DemoFrameFolder::DemoFrameFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
    make();
    removeEarlierFrames();
}

std::string DemoFrameFolder::frameFile(int index) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", index);
    return (m_folder / name).string();
}

bool DemoFrameFolder::isFrameName(const std::string& name) {
    const std::string prefix = "frame-", suffix = ".png";
    // This length check keeps prefix and suffix from overlapping and leaves at least four
    // characters between them: "frame-0012.png" has 6 + 4 + 4 = 14 and passes, "frame-12.png" has
    // 12 and does not. Index 10000 gives five digits, which pass too.
    if (name.size() < prefix.size() + 4 + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    auto digits = name.begin() + static_cast<std::ptrdiff_t>(prefix.size());
    auto end = name.end() - static_cast<std::ptrdiff_t>(suffix.size());
    return std::all_of(digits, end, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

void DemoFrameFolder::make() {
    std::error_code failed;
    std::filesystem::create_directories(m_folder, failed);
    if (!failed) return;
    // A file where a folder should be reads "File exists" or "Not a directory": name the file.
    std::error_code ignored;
    // Climbs from the folder towards the root until an existing part turns out to be a file. A
    // relative path ends the loop by becoming empty, an absolute one at the root, which is its own
    // parent.
    for (std::filesystem::path part = m_folder; !part.empty(); part = part.parent_path()) {
        if (std::filesystem::exists(part, ignored) && !std::filesystem::is_directory(part, ignored))
            throw std::runtime_error("cannot make the folder " + m_folder.string() + " for the frames: " +
                                     part.string() + " is a file, not a folder. Give --out another folder.");
        if (part == part.parent_path()) break;
    }
    throw std::runtime_error("cannot make the folder " + m_folder.string() + " for the frames: " +
                             failed.message() + ". Give --out a folder you may write to.");
}

void DemoFrameFolder::removeEarlierFrames() {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, failed)) {
        std::error_code notRegular;
        // A folder named like a frame stays, as does an entry whose type cannot be read.
        if (!entry.is_regular_file(notRegular) || !isFrameName(entry.path().filename().string())) continue;
        std::error_code refused;
        std::filesystem::remove(entry.path(), refused);
        if (refused)
            throw std::runtime_error("cannot remove the earlier frame " + entry.path().string() + ": " +
                                     refused.message() +
                                     ". Remove it yourself or give --out another folder.");
        ++m_removed;
    }
    // When the listing cannot be opened the iterator equals the end, so the loop is skipped and
    // the error surfaces here.
    if (failed)
        throw std::runtime_error("cannot look into the folder " + m_folder.string() + ": " +
                                 failed.message() + ". Give --out a folder you may read and write.");
}

} // namespace player
