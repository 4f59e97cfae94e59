#pragma once
// Where stop events go: the broker, the topic's parts and the credentials, from a configuration file
// of `key = value` lines (# starts a comment) and from the environment (OSTREL_PLANT_HOST and so on,
// which win over the file). Never from the command line, where every user of the machine reads them.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class PlantSettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct PlantSettings {
    std::string host{"127.0.0.1"};
    int port{0}; // 0: 1883, or 8883 with TLS
    std::string topicPrefix{"ostrel"};
    std::string line;
    std::string machine;
    std::string clientId; // empty: "ostrel-<line>-<machine>"
    std::string username, password;
    std::string caFile, certFile, keyFile; // TLS when caFile is given
    int keepAlive{30};

    std::string stopTopic() const { return topicPrefix + "/" + line + "/" + machine + "/stop"; }
    std::string stateTopic() const { return topicPrefix + "/" + line + "/" + machine + "/state"; }
    int brokerPort() const { return port ? port : (caFile.empty() ? 1883 : 8883); }
    std::string client() const { return clientId.empty() ? "ostrel-" + line + "-" + machine : clientId; }
};

// Reads `file` (empty: none) and then the environment; PlantSettingsError says what is wrong and where.
PlantSettings readPlantSettings(const std::string& file);

} // namespace platform
