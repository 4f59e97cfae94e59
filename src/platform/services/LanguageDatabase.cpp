/*
 * Loads a language file of KEY=TEXT lines into a map and tells subscribers when the texts change.
 * loadFile gets the whole file from readWholeFile, checks and splits it line by line, and hands
 * the finished map to switchTo, which replaces the texts and then runs the followers. Until that
 * point it works on local maps, so a bad file leaves the texts in use as they were. Each
 * Subscription refers weakly to the follower list and removes its own follower when destroyed.
 */
#include "platform/services/LanguageDatabase.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <cstddef>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <system_error>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr int32_t kLanguageFileError = kObjectErrorBase + 4;
constexpr const char* kSource = "HmiKitLib.KitLanguage";

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t length = byte < 0x80           ? 1
                        : (byte >> 5) == 0x6  ? 2
                        : (byte >> 4) == 0xE  ? 3
                        : (byte >> 3) == 0x1E ? 4
                                              : 0;
        if (length == 0 || i + length > text.size()) return false;
        // Keeps the payload bits of the lead byte. For C3 A9 the length is 2 and the mask 0x1F, so
        // code starts at 3 and the next byte makes it 0xE9.
        uint32_t code = length == 1 ? byte : byte & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Indexed by length. The bytes C0 80 give code 0, below the 0x80 that a two-byte form must
        // reach, so they are overlong.
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// A language file holds a few dozen short texts; these bounds leave room for thousands.
constexpr std::size_t kLargestFile = 1024 * 1024;
constexpr std::size_t kLongestLine = 4096;

[[noreturn]] void cannotOpen(const std::string& path) {
    throw Failure(kFileNotFound,
                  "Language file '" + path + "' can not be opened: check that it exists and can be read",
                  kSource);
}

[[noreturn]] void notARegularFile(const std::string& path) {
    throw Failure(kFileNotFound,
                  "Language file '" + path +
                      "' is not a regular file (a folder, a pipe or a device): give the path of a .lang file",
                  kSource);
}

[[noreturn]] void tooLarge(const std::string& path) {
    throw Failure(kLanguageFileError,
                  "Language file '" + path + "' is larger than " + std::to_string(kLargestFile / 1024) +
                      " KiB: a language file holds one short text a line",
                  kSource);
}

[[noreturn]] void cutShort(const std::string& path) {
    throw Failure(kLanguageFileError, "Language file '" + path + "' can not be read to its end", kSource);
}

#ifdef _WIN32
// The whole file, opened by its UTF-8 name so that a folder with non-ASCII characters opens too.
std::string readWholeFile(const std::string& path) {
    std::filesystem::path name(std::u8string(path.begin(), path.end()));
    std::error_code error;
    auto type = std::filesystem::status(name, error).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
        cannotOpen(path);
    if (type != std::filesystem::file_type::regular) notARegularFile(path);
    std::ifstream file(name, std::ios::binary);
    if (!file) cannotOpen(path);
    std::string text(kLargestFile + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end early sets only eof and fail, which is the normal case here, since one byte
    // more than allowed is asked for. bad means a real read error.
    if (file.bad()) cutShort(path);
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kLargestFile) tooLarge(path);
    return text;
}
#else
enum class FileRead { Complete, Failed, NotRegular, TooLarge };

// Reads a regular file into `text`, which holds one byte more than a file may have, so that a file
// that grows while it is read is still caught. Throws nothing: the caller closes the descriptor.
FileRead readRegularFile(int descriptor, std::string& text) {
    struct stat status {};
    // The open descriptor is examined, not the path, so the check and the reads concern the same
    // file.
    if (::fstat(descriptor, &status) != 0) return FileRead::Failed;
    if (!S_ISREG(status.st_mode)) return FileRead::NotRegular;
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > kLargestFile)
        return FileRead::TooLarge;
    std::size_t done = 0;
    while (done < text.size()) {
        // One read may return less than asked for, so done moves on until read gives 0 at the end
        // of the file or the buffer is full. A read interrupted by a signal is repeated.
        ssize_t count = ::read(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return FileRead::Failed;
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    if (done > kLargestFile) return FileRead::TooLarge;
    text.resize(done);
    return FileRead::Complete;
}

// The whole file. Opened without blocking, so that a named pipe in its place cannot hold the
// caller up.
std::string readWholeFile(const std::string& path) {
    // c_str would end at an embedded zero byte, and a different, shorter path would be opened.
    if (path.find('\0') != std::string::npos) cannotOpen(path);
    // Allocated before open, so that a failed allocation cannot leave a descriptor open.
    std::string text(kLargestFile + 1, '\0');
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) cannotOpen(path);
    FileRead read = readRegularFile(descriptor, text);
    ::close(descriptor);
    if (read == FileRead::Failed) cutShort(path);
    if (read == FileRead::NotRegular) notARegularFile(path);
    if (read == FileRead::TooLarge) tooLarge(path);
    return text;
}
#endif

[[noreturn]] void badLine(const std::string& path, size_t lineNumber, const std::string& reason) {
    throw Failure(kLanguageFileError,
                  "Language file '" + path + "', line " + std::to_string(lineNumber) + ": " + reason,
                  kSource);
}

} // namespace

void LanguageDatabase::loadFile(const std::string& path) {
    const std::string whole = readWholeFile(path);
    std::map<std::string, std::string> texts;
    std::map<std::string, size_t> firstSeen;
    std::string_view rest = whole;
    size_t lineNumber = 0;
    while (!rest.empty()) {
        ++lineNumber;
        size_t end = rest.find('\n');
        std::string_view text = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (text.size() > kLongestLine)
            badLine(path, lineNumber,
                    "the line is longer than " + std::to_string(kLongestLine) +
                        " bytes; write each entry as KEY=TEXT on a line of its own");
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (lineNumber == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        if (!isUtf8(text)) badLine(path, lineNumber, "the line is not valid UTF-8; save the file as UTF-8");
        // content only decides whether the line is blank or a comment. Key and text are cut from
        // the untrimmed line, so blanks after '=' stay part of the entry.
        std::string_view content = trimBlanks(text);
        if (content.empty() || content.front() == '#') continue;
        // The first '=' divides the line: "A=B=C" gives the key "A" and the text "B=C".
        size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            badLine(path, lineNumber, "no '=' between key and text; write each entry as KEY=TEXT");
        std::string key(trimBlanks(text.substr(0, equals)));
        if (key.empty())
            badLine(path, lineNumber, "the key before '=' is empty; write each entry as KEY=TEXT");
        // emplace keeps an existing entry, so on a duplicate seen->second is still the line that
        // gave the key first.
        auto [seen, isNew] = firstSeen.emplace(key, lineNumber);
        if (!isNew)
            badLine(path, lineNumber,
                    "the key '" + key + "' is already given on line " + std::to_string(seen->second) +
                        "; keep only one of them");
        texts[key] = std::string(text.substr(equals + 1));
    }
    switchTo(std::move(texts));
}

// Tokens count up from 1 and are not reused, so an old Subscription cannot remove a newer
// follower. The map's order by token is also the order of subscribing, in which followers are
// told.
struct LanguageDatabase::Followers {
    std::map<uint64_t, FollowSwitch> byToken;
    uint64_t lastToken{0};
};

LanguageDatabase::LanguageDatabase() : m_followers(std::make_shared<Followers>()) {}

LanguageDatabase::~LanguageDatabase() = default;

void LanguageDatabase::switchTo(Texts texts) {
    m_texts = std::move(texts);
    tellFollowers();
}

// The follower stays registered only as long as the returned Subscription lives, so a caller that
// drops it is unsubscribed at once. It is not called for the texts already loaded.
LanguageDatabase::Subscription LanguageDatabase::subscribe(FollowSwitch follow) const {
    uint64_t token = ++m_followers->lastToken;
    m_followers->byToken.emplace(token, std::move(follow));
    return Subscription(m_followers, token);
}

void LanguageDatabase::tellFollowers() const {
    // A follower may end another's following (or its own) while it runs: each is looked up anew and
    // runs from a copy.
    std::vector<uint64_t> tokens;
    for (const auto& [token, follow] : m_followers->byToken)
        tokens.push_back(token);
    // A follower added during this loop has no token in the list and waits for the next switch. An
    // exception from a follower would end the loop and leave the later ones untold, with the new
    // texts already in place.
    for (uint64_t token : tokens) {
        auto found = m_followers->byToken.find(token);
        if (found == m_followers->byToken.end()) continue;
        FollowSwitch follow = found->second;
        follow(*this);
    }
}

LanguageDatabase::Subscription::Subscription(std::weak_ptr<Followers> followers, uint64_t token)
    : m_followers(std::move(followers)), m_token(token) {}

LanguageDatabase::Subscription::Subscription(Subscription&& other) noexcept
    : m_followers(std::move(other.m_followers)), m_token(other.m_token) {
    // The moved-from object holds no list, so its destructor removes nothing and the follower
    // stays registered under the new owner.
    other.m_followers.reset();
}

LanguageDatabase::Subscription& LanguageDatabase::Subscription::operator=(Subscription&& other) noexcept {
    if (this == &other) return *this;
    // Ends the following this object held, which would otherwise stay registered with no owner.
    leave();
    m_followers = std::move(other.m_followers);
    m_token = other.m_token;
    other.m_followers.reset();
    return *this;
}

LanguageDatabase::Subscription::~Subscription() {
    leave();
}

void LanguageDatabase::Subscription::leave() {
    // lock gives null once the list is gone, so a Subscription may outlive the database. A second
    // call finds no list and does nothing.
    if (auto followers = m_followers.lock()) followers->byToken.erase(m_token);
    m_followers.reset();
}

std::optional<std::string> LanguageDatabase::lookup(const std::string& key) const {
    auto found = m_texts.find(key);
    if (found == m_texts.end()) return std::nullopt;
    return found->second;
}

std::string languageFilePath(const std::string& assetsDir, const std::string& language) {
    // The code becomes part of a path: only a plain language code may do so.
    bool plainCode = language.size() >= 2 && language.size() <= 3;
    for (char c : language)
        plainCode = plainCode && c >= 'a' && c <= 'z';
    if (!plainCode)
        throw Failure(kInvalidProcedureCall,
                      "'" + language + "' is not a language code; use a code such as de, en or ar", kSource);
    // "assets" and "de" give "assets/lang/de.lang"; "DE" and "../x" have been refused above.
    return assetsDir + "/lang/" + language + ".lang";
}

} // namespace platform
