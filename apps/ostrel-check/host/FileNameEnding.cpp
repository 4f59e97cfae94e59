/*
 * Builds a command line check that compares a file name's extension, ignoring case, with the
 * wanted one.
 */
#include "ostrel-check/FileNameEnding.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>

namespace player {

CLI::Validator fileNameEnding(const std::string& wanted, const std::string& what) {
    return CLI::Validator(
        [wanted, what](const std::string& name) {
            // Only the last dot counts: a.b.GIF gives .GIF, lowered to .gif, so wanted must be
            // lower case with its dot.
            std::string extension = std::filesystem::path(name).extension().string();
            for (char& c : extension)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (extension == wanted) return std::string();
            return what + "; give a file name ending in " + wanted + ", not '" + name + "'";
        },
        "");
}

} // namespace player
