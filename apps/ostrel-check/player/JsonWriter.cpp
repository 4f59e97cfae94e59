/*
 * Builds JSON by appending to one string and places the commas itself. Values, keys and opening
 * brackets first pass through beforeValue, which looks at a stack holding one flag per open object
 * or array. The caller must nest the calls properly, with a key before each value in an object and
 * an end for each begin, since nothing here checks it.
 */
#include "ostrel-check/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>

namespace player {

JsonWriter& JsonWriter::beginObject() {
    open('{');
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    open('[');
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    close(']');
    return *this;
}

// The key takes the comma, and the flag then stops its value from adding another: keys a and b
// with 1 and 2 give {"a":1,"b":2}.
JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    m_text += jsonQuoted(name);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::integer(int64_t value) {
    beforeValue();
    m_text += std::to_string(value);
    return *this;
}

// The shortest decimal that reads back as the same value of its own precision; JSON has no
// infinities or NaN, so those are null.
template <class Floating> JsonWriter& JsonWriter::shortest(Floating value) {
    // Must come before beforeValue, which null() calls itself; running it twice would put a stray
    // comma into an array.
    if (!std::isfinite(value)) return null();
    beforeValue();
    std::array<char, 32> buffer{};
    // The overload follows the type: the single 0.1 gives 0.1, where widening it to double first
    // would give 0.10000000149011612. The longest double takes 24 characters, so the buffer cannot
    // run out.
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    m_text.append(buffer.data(), result.ptr);
    return *this;
}

JsonWriter& JsonWriter::single(float value) {
    return shortest(value);
}

JsonWriter& JsonWriter::number(double value) {
    return shortest(value);
}

JsonWriter& JsonWriter::boolean(bool value) {
    beforeValue();
    m_text += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view value) {
    beforeValue();
    m_text += jsonQuoted(value);
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    m_text += "null";
    return *this;
}

void JsonWriter::beforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // A value outside any object or array has no siblings and needs no comma.
    if (m_firstInLevel.empty()) return;
    if (!m_firstInLevel.back()) m_text += ',';
    m_firstInLevel.back() = false;
}

void JsonWriter::open(char bracket) {
    // Runs before the new level is pushed, because the comma belongs to the enclosing level.
    beforeValue();
    m_text += bracket;
    m_firstInLevel.push_back(true);
}

void JsonWriter::close(char bracket) {
    // Needs an open level, as popping an empty vector is undefined.
    m_firstInLevel.pop_back();
    m_text += bracket;
}

std::string jsonQuoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\b':
            quoted += "\\b";
            break;
        case '\f':
            quoted += "\\f";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (byte < 0x20) {
                quoted += "\\u00";
                quoted += kHex[byte >> 4];
                quoted += kHex[byte & 0x0f];
            } else {
                quoted += c;
            }
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace player
