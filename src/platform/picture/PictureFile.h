#pragma once
// A picture file read whole, with the identity the file had when it was read.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What tells one version of a file from another without reading it: a rewrite changes the size
// or the times, a replacement the inode. The change time cannot be set back by anyone, so a
// rewrite that restores the old modification time is still seen.
struct FileIdentity {
    uint64_t device{0};
    uint64_t inode{0};
    int64_t size{0};
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& other) const;
};

// The identity of the regular file the name leads to (links followed); none when there is no
// such file.
std::optional<FileIdentity> identityOf(const std::string& fileName);
// The same of a file already open.
std::optional<FileIdentity> identityOfOpen(int descriptor);

struct PictureFile {
    std::vector<uint8_t> bytes;
    // Taken from the open file before its bytes were read.
    FileIdentity identity;
};

// Limit a picture file must keep; checked before anything is allocated for it.
constexpr std::uintmax_t kMaxPictureFileBytes = 64 * 1024 * 1024;

// Fails with 53 when no regular file of that name can be opened, with 481 when it is empty, larger
// than the limit or cannot be read to its end.
PictureFile readPictureFile(const std::string& fileName);
// The same of a file already open, read from its start; the descriptor stays open.
PictureFile readOpenPictureFile(int descriptor);

} // namespace platform
