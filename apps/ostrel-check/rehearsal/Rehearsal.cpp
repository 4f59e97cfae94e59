#include "ostrel-check/Rehearsal.h"

#include "platform/runtime/Failure.h"

#include <algorithm>
#include <filesystem>

namespace player {

namespace {

// Names are UTF-8 inside; a plain std::string would be read in the system's code page on Windows.
std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The name a "picture:NAME" fault uses: the file's path below the picture folder, with backslashes.
std::string faultNameOf(const std::string& folder, const std::string& fileName) {
    std::u8string relative = fromUtf8(fileName).lexically_relative(fromUtf8(folder)).generic_u8string();
    std::replace(relative.begin(), relative.end(), u8'/', u8'\\');
    return "picture:" + std::string(relative.begin(), relative.end());
}

} // namespace

void Rehearsal::readingMetrics() const {
    if (m_faults.isOn("metrics")) platform::raise(platform::kInvalidProcedureCall);
}

void Rehearsal::loadingPicture(const std::string& fileName) {
    ++m_pictureLoads;
    if (m_faults.isOn(faultNameOf(m_pictureFolder, fileName))) platform::raise(platform::kInvalidPicture);
}

} // namespace player
