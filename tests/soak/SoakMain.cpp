// The full soak: a million virtual ticks (or as many as given). Prints resident memory at a tenth of
// the run and at its end, and whether the end stays within 1 % of the tenth.
// Usage: soak_run [TICKS] [--no-memory-bound]   (the bound is left out under a sanitizer, whose
// quarantine grows the heap on purpose)

#include "SoakRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    SoakOptions options;
    options.ticks = 1000000;
    bool memoryBound = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-memory-bound") == 0) {
            memoryBound = false;
            continue;
        }
        char* end = nullptr;
        const long ticks = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || ticks < 10) {
            std::fprintf(stderr, "usage: %s [TICKS (at least 10)] [--no-memory-bound]\n", argv[0]);
            return 2;
        }
        options.ticks = ticks;
    }

    const SoakReport report = runSoak(options);
    std::printf("ticks: %ld, rounds of Werte/drag/CloseMe/ShowMe: %ld, picture loads: %ld\n", report.ticks,
                report.rounds, report.pictureLoads);
    bool holds = report.firstInconsistency.empty();
    std::printf("state: %s\n", holds ? "consistent throughout" : report.firstInconsistency.c_str());

    const double tenth = static_cast<double>(report.residentAtTenth) / 1024.0;
    const double end = static_cast<double>(report.residentAtEnd) / 1024.0;
    const double change = tenth > 0 ? (end - tenth) / tenth * 100.0 : NAN;
    std::printf("resident memory (anonymous) at tick %ld: %.0f kB; at tick %ld: %.0f kB; change %+.2f %%",
                options.ticks / 10, tenth, report.ticks, end, change);
    if (memoryBound) {
        const bool within = std::fabs(change) <= 1.0;
        std::printf(" (bound 1 %%): %s\n", within ? "holds" : "DOES NOT HOLD");
        holds = holds && within;
    } else {
        std::printf(" (not judged)\n");
    }
    std::printf("(all resident pages, program code included: %ld kB at tick %ld, %ld kB at the end)\n",
                report.allResidentAtTenth / 1024, options.ticks / 10, report.allResidentAtEnd / 1024);
    std::printf("verdict: %s\n", holds ? "passed" : "FAILED");
    return holds ? 0 : 1;
}
