#pragma once
// A controller map file's bytes, read as hostile input: only a regular file, never waiting on a
// pipe or a device, and no larger than a map can sensibly be.

#include <cstddef>
#include <string>

namespace platform {

// A map names a few dozen registers; this leaves room for thousands.
inline constexpr std::size_t kLargestMapFile = 1024 * 1024;

// The whole file; a ModbusMapError naming the file and saying what to do when it cannot be used.
std::string readMapFile(const std::string& path);

} // namespace platform
