#pragma once
// What the sqlite3 program prints for a query on a journal file: a reader no one here wrote.

#include <cstdio>
#include <string>

inline std::string sqliteProgram(const std::string& file, const std::string& sql, bool readOnly = true) {
    // Test-made paths and queries, without single quotes.
    std::string command =
        std::string(SQLITE3_PROGRAM) + (readOnly ? " -readonly '" : " '") + file + "' '" + sql + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}
