#pragma once
// Writes one JSON value as compact text, keys in the order they are written. Strings are escaped
// as JSON needs and UTF-8 is passed through; singles are written as the shortest decimal that
// reads back as the same single.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace player {

class JsonWriter {
  public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& integer(int64_t value);
    JsonWriter& single(float value);
    JsonWriter& number(double value);
    JsonWriter& boolean(bool value);
    JsonWriter& string(std::string_view value);
    JsonWriter& null();

    const std::string& text() const { return m_text; }

  private:
    template <class Floating> JsonWriter& shortest(Floating value);
    // A comma before every element of an object or array but the first; none right after a key.
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    std::string m_text;
    std::vector<bool> m_firstInLevel;
    bool m_afterKey{false};
};

// The JSON string literal for text, quotes included.
std::string jsonQuoted(std::string_view text);

} // namespace player
