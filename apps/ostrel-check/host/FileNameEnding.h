#pragma once
// A check of an output file's name: only files of the kind the command writes are accepted, so that
// none gets them under a false name.

#include <string>

namespace CLI {
class Validator;
}

namespace player {

CLI::Validator fileNameEnding(const std::string& wanted, const std::string& what);

} // namespace player
