#pragma once
// One CSV row per stop of a journal (RFC 4180: commas, quoted where a field needs it, CRLF), written
// as the stops are read. A text cell that a spreadsheet would take for a formula (= + - @ first) gets
// a leading apostrophe, so that opening the file runs nothing a panel's settings put there.

#include "plant/journal/JournalReader.h"

#include <iosfwd>

namespace player {

void writeJournalCsvHeader(std::ostream& out);
void writeJournalCsvRow(std::ostream& out, const platform::JournalStop& stop);

} // namespace player
