/*
 * Reads panel options from a plain argument list and gives the height for a panel's width. The
 * readers move the caller's index onto the value they used, and report bad input as
 * std::invalid_argument.
 */
#include "ostrel-check/DemoOptions.h"

#include <stdexcept>

namespace player {

long numberAfter(const std::vector<std::string>& arguments, size_t& i, long low, long high) {
    const std::string& option = arguments[i];
    if (i + 1 == arguments.size()) throw std::invalid_argument(option + " needs a number");
    const std::string& text = arguments[++i];
    size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        // A number too large for long also lands here, so it gets the same message as text that is
        // no number.
        used = 0;
    }
    // Comparing the length rejects trailing characters: "12x" reads as 12 but uses only two of
    // three.
    if (used != text.size() || value < low || value > high)
        throw std::invalid_argument(option + " takes a whole number from " + std::to_string(low) + " to " +
                                    std::to_string(high) + ", not '" + text + "'");
    return value;
}

bool readPanelOption(const std::vector<std::string>& arguments, size_t& i, PanelOptions& options) {
    const std::string& option = arguments[i];
    if (option == "--resolution") {
        long value = numberAfter(arguments, i, 0, 100000);
        if (value != 800 && value != 1024 && value != 1280)
            throw std::invalid_argument("--resolution takes 800, 1024 or 1280, not " + std::to_string(value));
        options.resolution = static_cast<int>(value);
        return true;
    }
    if (option == "--lang") {
        if (i + 1 == arguments.size()) throw std::invalid_argument("--lang needs de, en or ar");
        const std::string& language = arguments[++i];
        if (language != "de" && language != "en" && language != "ar")
            throw std::invalid_argument("--lang takes de, en or ar, not '" + language + "'");
        options.language = language;
        return true;
    }
    // The index has not moved, so the caller can try the argument as another option.
    return false;
}

int panelHeight(int resolution) {
    switch (resolution) {
    case 800:
        return 600;
    case 1024:
        return 768;
    // Covers 1280 and any other width.
    default:
        return 1024;
    }
}

} // namespace player
