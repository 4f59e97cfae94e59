// ostrel-check: the scenario player and demo host of OstrelHeader_Check.

#include "ostrel-check/CommandLine.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return player::runCommandLine(arguments, std::cout, std::cerr);
}
