#include "ostrel-check/ScenarioText.h"

#include "ostrel-check/ScenarioLine.h"

#include <nlohmann/json.hpp>

namespace player {

namespace {

constexpr std::size_t kLongestQuote = 60;

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The character (not byte) column of a byte position in the line, counted from 1; the end of the
// line is one past its last character.
std::size_t characterColumn(std::string_view text, std::size_t bytePosition) {
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < bytePosition && i < text.size(); ++i)
        if (!isContinuationByte(text[i])) ++column;
    return column;
}

// nlohmann's messages start with an internal tag in brackets, and a syntax error's with its
// position in the text it parsed, which is "line 1" for every scenario line; the reader needs the
// column and what follows.
std::string parseReason(const nlohmann::json::exception& error, std::string_view text) {
    std::string what = error.what();
    auto tagEnd = what.find("] ");
    if (tagEnd != std::string::npos) what = what.substr(tagEnd + 2);
    std::string at;
    if (const auto* syntax = dynamic_cast<const nlohmann::json::parse_error*>(&error)) {
        auto positionEnd = what.find(": ");
        if (what.rfind("parse error", 0) == 0 && positionEnd != std::string::npos)
            what = what.substr(positionEnd + 2);
        at = " at column " + std::to_string(characterColumn(text, syntax->byte));
    }
    // From its first quote on, the message quotes the line ("last read: '...'", "parsing '...'"),
    // which can be most of it.
    auto quote = what.find('\'');
    if (quote != std::string::npos) {
        std::string_view quoted = std::string_view(what).substr(quote + 1);
        std::string shortened = shortQuote(quoted);
        if (shortened != quoted) what = what.substr(0, quote + 1) + shortened + "'";
    }
    return "not valid JSON" + at + ": " + what;
}

} // namespace

LineRead readScenarioLine(std::istream& in, std::string& line) {
    line.clear();
    bool anything = false;
    for (int c = in.get(); c != std::istream::traits_type::eof(); c = in.get()) {
        anything = true;
        if (c == '\n') return LineRead::Line;
        if (line.size() == kLongestLine) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
    return anything ? LineRead::Line : LineRead::End;
}

nlohmann::json parseScenarioLine(const std::string& text) {
    auto limitDepth = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        bool opens = event == nlohmann::json::parse_event_t::object_start ||
                     event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kDeepestNesting)
            throw ScenarioError("the line nests arrays and objects deeper than " +
                                std::to_string(kDeepestNesting) +
                                " levels; a scenario value is a number, a string, true, false, null or "
                                "{\"empty\":true}");
        return true;
    };
    try {
        return nlohmann::json::parse(text, limitDepth);
    } catch (const nlohmann::json::exception& error) { // a syntax error, or a number out of range
        throw ScenarioError(parseReason(error, text));
    }
}

std::string shortQuote(std::string_view text) {
    if (text.size() <= kLongestQuote) return std::string(text);
    std::size_t cut = kLongestQuote;
    while (cut > 0 && isContinuationByte(text[cut]))
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

} // namespace player
