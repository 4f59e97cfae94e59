#pragma once
// The journal's tables, as docs/journal.md describes them. The version is SQLite's user_version; a
// journal of a newer version is refused, not rewritten.

#include <cstdint>

namespace platform {

inline constexpr int kJournalVersion = 1;
// SQLite's application_id, so that `file` and a reader can tell a stop journal from other databases.
inline constexpr int32_t kJournalApplicationId = 0x4F535452; // "OSTR"

inline constexpr const char* kJournalSchema = R"sql(
CREATE TABLE stops (
  id           INTEGER PRIMARY KEY,
  prefix       TEXT    NOT NULL,
  machine      INTEGER NOT NULL,
  arrow_x      INTEGER NOT NULL,
  arrow_y      INTEGER NOT NULL,
  fault        INTEGER NOT NULL,
  opened_ms    INTEGER NOT NULL,
  closed_ms    INTEGER,
  last_seen_ms INTEGER NOT NULL,
  recovered    INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE causes (
  stop_id INTEGER NOT NULL REFERENCES stops(id),
  bit     INTEGER NOT NULL,
  text    TEXT    NOT NULL,
  PRIMARY KEY (stop_id, bit)
);
CREATE TABLE bit_changes (
  id      INTEGER PRIMARY KEY,
  stop_id INTEGER NOT NULL REFERENCES stops(id),
  word    TEXT    NOT NULL CHECK (word IN ('current', 'trigger')),
  bit     INTEGER NOT NULL CHECK (bit BETWEEN 0 AND 15),
  rose_ms INTEGER NOT NULL,
  rose_read INTEGER NOT NULL,
  fell_ms INTEGER
);
CREATE INDEX bit_changes_by_stop ON bit_changes (stop_id);
CREATE TABLE events (
  id      INTEGER PRIMARY KEY,
  stop_id INTEGER NOT NULL REFERENCES stops(id),
  kind    TEXT    NOT NULL CHECK (kind IN ('open', 'rise', 'fall', 'close')),
  at_ms   INTEGER NOT NULL,
  payload TEXT    NOT NULL,
  sent    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX events_unsent ON events (sent, id);
CREATE VIEW first_causes AS
  SELECT c.stop_id, c.bit
  FROM bit_changes c
  WHERE c.word = 'trigger'
    AND c.rose_read = (SELECT min(rose_read) FROM bit_changes f WHERE f.stop_id = c.stop_id AND f.word = 'trigger')
  GROUP BY c.stop_id, c.bit;
)sql";

} // namespace platform
