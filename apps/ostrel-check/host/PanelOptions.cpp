/*
 * Declares the command line options that describe a panel and converts status words from text. The
 * parser writes into the caller's variables while it parses, so these must outlive the parsing.
 * statusWordFrom does the number check; the option's transform only wraps it.
 */
#include "ostrel-check/PanelOptions.h"

#include "display/MGlobal.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <vector>

namespace player {

void addPanelOptions(CLI::App& command, PanelOptions& panel) {
    std::vector<int> widths;
    for (const ostrel::Aufloesungsstufe& stufe : ostrel::kAufloesungen)
        widths.push_back(stufe.Horizontal);
    command.add_option("--resolution", panel.resolution, "the panel's width in pixels")
        ->check(CLI::IsMember(widths))
        ->capture_default_str();
    command
        .add_option("--lang", panel.language, "the panel's language; ar also sets the right-to-left switch")
        ->check(CLI::IsMember(std::vector<std::string>(kPanelLanguages.begin(), kPanelLanguages.end())))
        ->capture_default_str();
}

void addStatusWordOption(CLI::App& command, const std::string& name, int16_t& word, const std::string& what) {
    // Rewrites the text as a decimal number, which the parser then stores.
    CLI::Validator statusWord(
        [](std::string& text) {
            std::optional<int16_t> value = statusWordFrom(text);
            if (!value)
                return "'" + text +
                       "' is not a 16-bit status word: give -32768 to 32767, or hex 0x0 to 0xFFFF " +
                       "(also written &H0 to &HFFFF)";
            // 0x0C becomes 12 and 0xFFFF becomes -1, which the parser can store in an int16_t.
            text = std::to_string(*value);
            return std::string();
        },
        "");
    command.add_option(name, word, what + "; decimal or hex (0x0C, &H0C)")
        ->type_name("WORD")
        ->transform(statusWord)
        ->capture_default_str();
}

std::optional<int16_t> statusWordFrom(std::string_view text) {
    int base = 10;
    for (std::string_view prefix : {"0x", "0X", "&H", "&h"}) {
        if (text.substr(0, 2) == prefix) {
            text.remove_prefix(2);
            base = 16;
            break;
        }
    }
    // A prefix alone is refused. Four hex digits keep the value within 0xFFFF, and the sign is
    // refused here because from_chars would accept a minus.
    if (text.empty() || (base == 16 && (text.size() > 4 || text[0] == '-' || text[0] == '+')))
        return std::nullopt;
    long value = 0;
    auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Text left over after the number, as in 12a, is refused too.
    if (failed != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Hex is a bit pattern: &H8000 is 32768 and turns into -32768, whereas decimal 32768 is out of
    // range.
    if (base == 16) return static_cast<int16_t>(static_cast<uint16_t>(value));
    if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(value);
}

int panelHeight(int resolution) {
    // The width is narrowed to 16 bits, so it must not exceed 32767.
    return ostrel::VertikalePixel(static_cast<int16_t>(resolution));
}

} // namespace player
