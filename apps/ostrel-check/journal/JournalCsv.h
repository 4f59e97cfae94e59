#pragma once
// One CSV row per stop of a journal (RFC 4180: commas, quoted where a field needs it, CRLF).

#include "plant/journal/JournalReader.h"

#include <iosfwd>
#include <vector>

namespace player {

void writeJournalCsv(std::ostream& out, const std::vector<platform::JournalStop>& stops);

} // namespace player
