#pragma once
// The demo line's map with settings fast enough for tests: a 20 ms poll, stale after the response
// timeout and two polls, quick reconnects. `extraVariable` continues the "variables" object (it starts with a
// comma).

#include "plant/controller/ModbusMap.h"

#include <string>

namespace modbustest {

inline platform::ModbusMap lineMap(const std::string& extraVariable = "", int responseTimeoutMs = 150) {
    return platform::ModbusMap::parse(R"({"pollMs": 20, "connectTimeoutMs": 200, "responseTimeoutMs": )" +
                                          std::to_string(responseTimeoutMs) +
                                          R"(,
        "reconnectMinMs": 10, "reconnectMaxMs": 50, "variables": {
          "parameter<.aufloesung>": {"register": 0, "type": "uint16"},
          "Ch-1.param_client<.arabisch>": {"register": 1, "type": "bool"},
          "Ch1.2_T_status<.m2_st_check_aktuell>": {"register": 2, "type": "int16"},
          "Ch1.2_T_status<.m2_st_check_ausloeser>": {"register": 3, "type": "int16"})" +
                                          extraVariable + "}}",
                                      "test map");
}

} // namespace modbustest
