#pragma once
// A panel host on the headless backend for the benchmarks: the kit and the backend as a panel has
// them (no rehearsal), both status words at 0, and a store as full as a panel's.

#include "TestHost.h"

#include <string>

namespace bench {

class BenchHost : public PanelHost<HeadlessScreen> {
  public:
    BenchHost() { setWords(0, 0); }

    // A panel's store holds far more than the component's four variables: process values of a
    // line of eight machines, named the way the status words are.
    static std::string processValue(int value) {
        const std::string machine = std::to_string(value % 8 + 1);
        return "Ch1." + machine + "_T_process<.m" + machine + "_value_" + std::to_string(value / 8) + ">";
    }
    void fillPanelStore(int count) {
        for (int value = 0; value < count; ++value)
            kit.store().set(processValue(value), int32_t(value));
    }
};

} // namespace bench
