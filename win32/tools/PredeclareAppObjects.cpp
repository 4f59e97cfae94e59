// predeclare-appobjects FILE.tlb: gives every application object (coclass with TYPEFLAG_FAPPOBJECT)
// of a type library the flag TYPEFLAG_FPREDECLID, so that a host may call it without naming an
// instance. widl has no attribute for it; this build step sets it in the file widl wrote.
//
// Runs on the build machine. The file is read as the MSFT format lays it out: a header, the
// offsets of the type infos, a directory of segments, and in its first segment one fixed-size
// base record per type info whose type kind and type flags this step reads and writes.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMagic = 0x5446534D; // "MSFT"
constexpr uint32_t kMagicVersion = 0x00010002;
constexpr uint32_t kHelpDllFlag = 0x100;
constexpr size_t kHeaderSize = 0x54;
constexpr size_t kVarFlagsAt = 0x14;
constexpr size_t kTypeInfoCountAt = 0x20;
constexpr size_t kSegmentCount = 15;
constexpr size_t kSegmentEntrySize = 16;
constexpr size_t kTypeInfoBaseSize = 0x64;
constexpr size_t kTypeKindAt = 0x00;
constexpr size_t kTypeFlagsAt = 0x30;

constexpr uint32_t kKindMask = 0xF;
constexpr uint32_t kKindCoClass = 5;       // TKIND_COCLASS
constexpr uint32_t kFlagAppObject = 0x1;   // TYPEFLAG_FAPPOBJECT
constexpr uint32_t kFlagPredeclared = 0x8; // TYPEFLAG_FPREDECLID

class TypeLibraryFile {
  public:
    explicit TypeLibraryFile(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    uint32_t read(size_t at) const {
        need(at, 4);
        return uint32_t(m_bytes[at]) | uint32_t(m_bytes[at + 1]) << 8 | uint32_t(m_bytes[at + 2]) << 16 |
               uint32_t(m_bytes[at + 3]) << 24;
    }
    void write(size_t at, uint32_t value) {
        need(at, 4);
        for (size_t i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    void need(size_t at, size_t length) const {
        if (at > m_bytes.size() || length > m_bytes.size() - at)
            throw std::runtime_error("the file ends inside a record at offset " + std::to_string(at));
    }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }

  private:
    std::vector<unsigned char> m_bytes;
};

// The file offset of each type info's base record.
std::vector<size_t> typeInfoRecords(const TypeLibraryFile& file) {
    if (file.read(0) != kMagic || file.read(4) != kMagicVersion)
        throw std::runtime_error("not a type library in the MSFT format");
    const uint32_t count = file.read(kTypeInfoCountAt);
    size_t offsets = kHeaderSize + ((file.read(kVarFlagsAt) & kHelpDllFlag) ? 4 : 0);
    size_t segments = offsets + 4 * size_t(count);
    file.need(segments, kSegmentCount * kSegmentEntrySize);
    const size_t typeInfoSegment = file.read(segments);
    const size_t typeInfoSegmentLength = file.read(segments + 4);
    std::vector<size_t> records;
    for (uint32_t i = 0; i < count; ++i) {
        size_t within = file.read(offsets + 4 * i);
        if (within + kTypeInfoBaseSize > typeInfoSegmentLength)
            throw std::runtime_error("type info " + std::to_string(i) + " lies outside its segment");
        records.push_back(typeInfoSegment + within);
        file.need(records.back(), kTypeInfoBaseSize);
    }
    return records;
}

// Returns how many application objects were marked.
int predeclareAppObjects(TypeLibraryFile& file) {
    int marked = 0;
    for (size_t record : typeInfoRecords(file)) {
        if ((file.read(record + kTypeKindAt) & kKindMask) != kKindCoClass) continue;
        uint32_t flags = file.read(record + kTypeFlagsAt);
        if (!(flags & kFlagAppObject)) continue;
        file.write(record + kTypeFlagsAt, flags | kFlagPredeclared);
        ++marked;
    }
    return marked;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: predeclare-appobjects FILE.tlb\n";
        return 2;
    }
    const std::string path = argv[1];
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be read");
        TypeLibraryFile file(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
        in.close();
        if (predeclareAppObjects(file) == 0)
            throw std::runtime_error("has no coclass marked appobject: nothing to predeclare");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes().data()), std::streamsize(file.bytes().size()));
        if (!out.flush()) throw std::runtime_error("cannot be written");
    } catch (const std::exception& failure) {
        std::cerr << "predeclare-appobjects: " << path << ": " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
