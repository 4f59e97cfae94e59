/*
 * Reads a language file into a map from text key to text and answers lookups from it. loadFile()
 * takes the file line by line: it strips the line ending, checks the encoding, skips blanks and
 * comments, then splits key from text. The first bad line throws with its number. Entries gather
 * in a local map that replaces the current one only at the end, so a failed load leaves the old
 * texts in use.
 */
#include "platform/kit/LanguageDatabase.h"

#include "platform/runtime/Failure.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace platform {

namespace {

constexpr int32_t kLanguageFileError = kObjectErrorBase + 4;
constexpr const char* kSource = "HmiKitLib.KitLanguage";

// Returns a view into the caller's text, not a copy; a text of blanks alone comes back empty.
std::string_view trimBlanks(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; a continuation byte in this place
        // matches none and gives 0.
        size_t length = byte < 0x80           ? 1
                        : (byte >> 5) == 0x6  ? 2
                        : (byte >> 4) == 0xE  ? 3
                        : (byte >> 3) == 0x1E ? 4
                                              : 0;
        // Must come before the inner loop, which reads length - 1 further bytes without checking
        // the end.
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the lead byte's payload bits. E2 82 AC has length 3, so the mask is 0x0F:
        // 0x2, then 0x82, then 0x20AC.
        uint32_t code = length == 1 ? byte : byte & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // The smallest code each length may carry, indexed by length. C0 AF decodes to 0x2F, below
        // 0x80, and is refused as overlong.
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

[[noreturn]] void badLine(const std::string& path, size_t lineNumber, const std::string& reason) {
    throw Failure(kLanguageFileError,
                  "Language file '" + path + "', line " + std::to_string(lineNumber) + ": " + reason,
                  kSource);
}

} // namespace

void LanguageDatabase::loadFile(const std::string& path) {
    // UTF-8 names, so that a folder with non-ASCII characters opens on Windows too.
    std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    if (!file)
        throw Failure(kFileNotFound,
                      "Language file '" + path + "' can not be opened: check that it exists and can be read",
                      kSource);
    std::map<std::string, std::string> texts;
    // The line each key was first given on, kept for the duplicate message.
    std::map<std::string, size_t> firstSeen;
    std::string line;
    size_t lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        std::string_view text = line;
        // The file is opened as binary, so a CRLF ending leaves its '\r' on the line.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // A byte order mark counts only at the very start; left in place it would become part of
        // the first key.
        if (lineNumber == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        if (!isUtf8(text)) badLine(path, lineNumber, "the line is not valid UTF-8; save the file as UTF-8");
        std::string_view content = trimBlanks(text);
        if (content.empty() || content.front() == '#') continue;
        // The first '=' splits, so later ones belong to the text: " A = x=y" gives the key "A" and
        // the text " x=y", its leading blank kept.
        size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            badLine(path, lineNumber, "no '=' between key and text; write each entry as KEY=TEXT");
        std::string key(trimBlanks(text.substr(0, equals)));
        if (key.empty())
            badLine(path, lineNumber, "the key before '=' is empty; write each entry as KEY=TEXT");
        // emplace() leaves an existing entry alone, so on a duplicate seen->second is still the
        // earlier line.
        auto [seen, isNew] = firstSeen.emplace(key, lineNumber);
        if (!isNew)
            badLine(path, lineNumber,
                    "the key '" + key + "' is already given on line " + std::to_string(seen->second) +
                        "; keep only one of them");
        texts[key] = std::string(text.substr(equals + 1));
    }
    // getline() ends the loop at the end of the file and on a read error alike; only bad() tells a
    // file cut short from a complete one.
    if (file.bad())
        throw Failure(kLanguageFileError, "Language file '" + path + "' can not be read to its end", kSource);
    m_texts = std::move(texts);
}

// A key with an empty text yields an empty string; only an absent key yields nullopt.
std::optional<std::string> LanguageDatabase::lookup(const std::string& key) const {
    auto found = m_texts.find(key);
    if (found == m_texts.end()) return std::nullopt;
    return found->second;
}

std::string languageFilePath(const std::string& assetsDir, const std::string& language) {
    // The code becomes part of a path: only a plain language code may do so.
    bool plainCode = language.size() >= 2 && language.size() <= 3;
    // One character outside a to z spoils the whole code, so "de" gives "/lang/de.lang" below the
    // assets folder while "DE", "d" and "../" throw.
    for (char c : language)
        plainCode = plainCode && c >= 'a' && c <= 'z';
    if (!plainCode)
        throw Failure(kInvalidProcedureCall,
                      "'" + language + "' is not a language code; use a code such as de, en or ar", kSource);
    return assetsDir + "/lang/" + language + ".lang";
}

} // namespace platform
