#pragma once
// The JSON of a stop event, as the plant receives it (docs/journal.md): the event's header and the
// stop as the journal holds it at that moment.

#include "plant/journal/SqliteDatabase.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace platform {

nlohmann::json eventHeader(int64_t eventId, const char* kind, int64_t at);
// The stop's place, its opening time, the causes set now with their texts and words, the first causes.
nlohmann::json stopSnapshot(SqliteDatabase& db, int64_t stopId);
std::string causeText(SqliteDatabase& db, int64_t stopId, int bit);

} // namespace platform
