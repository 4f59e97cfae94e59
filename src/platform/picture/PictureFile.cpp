/*
 * Reads a regular file whole into memory and pairs its bytes with a fingerprint from stat, by
 * which a caller can later tell whether the file has changed. readPictureFile opens by name and
 * hands over to readOpenPictureFile, which takes the identity first and the bytes second.
 * identityOf and identityOfOpen fill the same fields without reading content, so their results
 * compare directly with a stored identity.
 */
#include "platform/picture/PictureFile.h"

#include "platform/runtime/Failure.h"
#include "platform/toolkit/OpenedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void closeDescriptor(int descriptor) {
    ::close(descriptor);
}

FileIdentity identityFrom(const struct stat& status) {
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.inode = static_cast<uint64_t>(status.st_ino);
    identity.size = static_cast<int64_t>(status.st_size);
    identity.modified = status.st_mtim;
    identity.changed = status.st_ctim;
    return identity;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A name with a NUL byte would open the file its first part names.
bool usableName(const std::string& fileName) {
    return !fileName.empty() && fileName.find('\0') == std::string::npos;
}

} // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
    // A difference in any field, down to a nanosecond in a time, makes it another version.
    return device == other.device && inode == other.inode && size == other.size &&
           sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

std::optional<FileIdentity> identityOf(const std::string& fileName) {
    struct stat status {};
    if (!usableName(fileName) || ::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityFrom(status);
}

std::optional<FileIdentity> identityOfOpen(int descriptor) {
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return identityFrom(status);
}

PictureFile readPictureFile(const std::string& fileName) {
    if (!usableName(fileName)) throw Failure::standard(kFileNotFound);
    // Non-blocking, so that a named pipe in the file's place cannot hold the caller up.
    OpenedFile file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), closeDescriptor);
    return readOpenPictureFile(file.descriptor());
}

PictureFile readOpenPictureFile(int descriptor) {
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        throw Failure::standard(kFileNotFound);
    // The sign is tested first, as a negative size cast to unsigned would be huge. Exactly
    // 67108864 bytes still passes.
    if (status.st_size <= 0 || static_cast<std::uintmax_t>(status.st_size) > kMaxPictureFileBytes)
        throw Failure::standard(kInvalidPicture);

    PictureFile picture;
    // Taken before the reading, so a change made meanwhile leaves this identity older than the
    // file and a later comparison sees it.
    picture.identity = identityFrom(status);
    picture.bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    // pread may return less than asked: with 10 bytes wanted and 4 read, the next call asks for 6
    // at offset 4. Bytes added to the file after fstat are not read.
    while (done < picture.bytes.size()) {
        // From the start whatever the descriptor's position: it may have been read before.
        ssize_t count = ::pread(descriptor, picture.bytes.data() + done, picture.bytes.size() - done,
                                static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) throw Failure::standard(kInvalidPicture); // cut short while it was read
        done += static_cast<std::size_t>(count);
    }
    return picture;
}

} // namespace platform
