/*
 * Loads a map file into a string for the map's parser, refusing whatever cannot be one. The path
 * is checked first, then the opened descriptor's type and size, and only then are the bytes read;
 * each refusal leaves through refuse() as a ModbusMapError that starts with the path.
 */
#include "plant/controller/MapFile.h"

#include "plant/controller/ModbusMap.h"
#include "platform/toolkit/OpenedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void closeDescriptor(int descriptor) {
    ::close(descriptor);
}

[[noreturn]] void refuse(const std::string& path, const std::string& problem) {
    throw ModbusMapError(path + ": " + problem);
}

} // namespace

std::string readMapFile(const std::string& path) {
    // open() stops at the first NUL, so it would open a different file from the one named.
    if (path.find('\0') != std::string::npos) refuse(path, "the file name holds a NUL byte");
    // Without blocking: a named pipe in the map's place must not hold the start up.
    OpenedFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY), closeDescriptor);
    if (file.descriptor() < 0)
        refuse(path, std::string("the map file cannot be opened (") + std::strerror(errno) +
                         "); check that it exists and is readable");
    struct stat status {};
    // Examining the open descriptor rather than the path means the file checked is the very file
    // read below.
    if (::fstat(file.descriptor(), &status) != 0)
        refuse(path, std::string("the map file cannot be examined: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        refuse(path,
               "is not a regular file (a folder, a pipe or a device); give the path of a .json map file");
    // The sign is tested first, as a negative size would turn into a huge unsigned number.
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > kLargestMapFile)
        refuse(path, "the map file is larger than " + std::to_string(kLargestMapFile / 1024) +
                         " KiB; a map names a few registers");
    // One byte more than a map may have, so that a file that grows while it is read is caught too.
    std::string text(kLargestMapFile + 1, '\0');
    std::size_t done = 0;
    // read() may deliver less than asked, so it is repeated until end of file or a full buffer. A
    // file of exactly 1048576 bytes passes; one more byte fills the buffer and is refused below.
    while (done < text.size()) {
        ssize_t count = ::read(file.descriptor(), text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) refuse(path, std::string("the map file cannot be read: ") + std::strerror(errno));
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    if (done > kLargestMapFile)
        refuse(path, "the map file is larger than " + std::to_string(kLargestMapFile / 1024) +
                         " KiB; a map names a few registers");
    text.resize(done);
    return text;
}

} // namespace platform
