#pragma once
// The faults a rehearsal can switch on, as scenarios name them: the one list the player checks a
// target against, names in its error text, and docs/scenario-format.md is tested against.

#include <array>
#include <string>
#include <string_view>

namespace player::fault {

inline constexpr std::string_view kVariables = "variables";
inline constexpr std::string_view kFileNamesCreate = "filenames.create";
inline constexpr std::string_view kFileNamesCall = "filenames.call";
inline constexpr std::string_view kErrorsCreate = "errors.create";
inline constexpr std::string_view kErrorsCall = "errors.call";
inline constexpr std::string_view kMetrics = "metrics";
// Followed by a picture's name below the picture folder: "picture:Standard\OstrelHeader\NAME.gif".
inline constexpr std::string_view kPicture = "picture:";

// Every target but the picture ones, in the order the documentation lists them.
inline constexpr std::array<std::string_view, 6> kTargets{kVariables,    kFileNamesCreate, kFileNamesCall,
                                                          kErrorsCreate, kErrorsCall,      kMetrics};

bool isTarget(std::string_view target);
// "variables, filenames.create, ..., metrics or picture:RELATIVE_NAME", for a person choosing one.
std::string targetList();

// The "picture:NAME" target of a file: its name below the picture folder with backslashes, the
// whole name where the file lies elsewhere.
std::string pictureTarget(const std::string& folder, const std::string& fileName);

} // namespace player::fault
