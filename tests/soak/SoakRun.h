#pragma once
// A long stop on the headless panel: virtual ticks with the status words changing at random, and
// every so often the host's round of Werte with a new arrow, a drag, CloseMe and ShowMe. Checks the
// state as it goes and samples the process's resident memory.

#include <cstdint>
#include <string>

struct SoakOptions {
    long ticks{20000};
    uint32_t seed{20261222};
    // Ticks between two rounds of the host's calls.
    long roundEvery{1000};
};

struct SoakReport {
    long ticks{0};
    long rounds{0};
    long pictureLoads{0};
    // Empty while everything held; else what went wrong first, and at which tick.
    std::string firstInconsistency;
    // Resident memory in bytes (residentBytes) at a tenth of the ticks and at the end.
    long residentAtTenth{0};
    long residentAtEnd{0};
    // The same with the program's file-backed pages (code, libraries) counted too.
    long allResidentAtTenth{0};
    long allResidentAtEnd{0};
};

SoakReport runSoak(const SoakOptions& options);

// The process's resident memory of its own in bytes (/proc/self/statm: resident less shared, so
// that pages of program code first run late in the soak do not count); 0 where it cannot be read.
long residentBytes();
long allResidentBytes();
