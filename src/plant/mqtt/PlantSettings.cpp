#include "plant/mqtt/PlantSettings.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace platform {

namespace {

std::string trimmed(const std::string& text) {
    size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos) return {};
    size_t to = text.find_last_not_of(" \t\r");
    return text.substr(from, to - from + 1);
}

int number(const std::string& key, const std::string& value, int low, int high, const std::string& where) {
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end || n < low || n > high)
        throw PlantSettingsError(where + ": " + key + " = " + value + " is not a number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(n);
}

using Setter = std::function<void(PlantSettings&, const std::string& value, const std::string& where)>;

const std::map<std::string, Setter>& keys() {
    static const std::map<std::string, Setter> table{
        {"host", [](PlantSettings& s, const std::string& v, const std::string&) { s.host = v; }},
        {"port", [](PlantSettings& s, const std::string& v,
                    const std::string& w) { s.port = number("port", v, 1, 65535, w); }},
        {"topic_prefix",
         [](PlantSettings& s, const std::string& v, const std::string&) { s.topicPrefix = v; }},
        {"line", [](PlantSettings& s, const std::string& v, const std::string&) { s.line = v; }},
        {"machine", [](PlantSettings& s, const std::string& v, const std::string&) { s.machine = v; }},
        {"client_id", [](PlantSettings& s, const std::string& v, const std::string&) { s.clientId = v; }},
        {"username", [](PlantSettings& s, const std::string& v, const std::string&) { s.username = v; }},
        {"password", [](PlantSettings& s, const std::string& v, const std::string&) { s.password = v; }},
        {"cafile", [](PlantSettings& s, const std::string& v, const std::string&) { s.caFile = v; }},
        {"certfile", [](PlantSettings& s, const std::string& v, const std::string&) { s.certFile = v; }},
        {"keyfile", [](PlantSettings& s, const std::string& v, const std::string&) { s.keyFile = v; }},
        {"keepalive", [](PlantSettings& s, const std::string& v,
                         const std::string& w) { s.keepAlive = number("keepalive", v, 5, 3600, w); }},
    };
    return table;
}

// A topic level of ours: not empty, no wildcard, no separator.
std::string environmentName(const std::string& key) {
    std::string name = "OSTREL_PLANT_";
    for (char c : key)
        name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

void checkLevel(const char* key, const std::string& value) {
    if (value.empty())
        throw PlantSettingsError(std::string("the plant settings name no ") + key + "; give " + key +
                                 " = NAME in the file or " + environmentName(key) + " in the environment");
    if (value.find_first_of("+#/") != std::string::npos || value.find('\0') != std::string::npos)
        throw PlantSettingsError(std::string("the plant settings' ") + key + " \"" + value +
                                 "\" holds +, # or /; a topic level may not");
}

} // namespace

PlantSettings readPlantSettings(const std::string& file) {
    PlantSettings settings;
    if (!file.empty()) {
        std::ifstream in(file);
        if (!in) throw PlantSettingsError("cannot read the plant settings " + file + "; check the file name");
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::string where = file + ":" + std::to_string(number);
            std::string text = trimmed(line);
            if (text.empty() || text[0] == '#') continue;
            size_t equals = text.find('=');
            if (equals == std::string::npos)
                throw PlantSettingsError(where + ": not a line of the form key = value");
            std::string key = trimmed(text.substr(0, equals)), value = trimmed(text.substr(equals + 1));
            auto setter = keys().find(key);
            if (setter == keys().end())
                throw PlantSettingsError(
                    where + ": " + key +
                    " is no setting; the settings are host, port, topic_prefix, line, machine, "
                    "client_id, username, password, cafile, certfile, keyfile, keepalive");
            setter->second(settings, value, where);
        }
    }
    // As ssh does with a key: a password others can read is refused, not used.
    struct stat status {};
    if (!file.empty() && !settings.password.empty() && stat(file.c_str(), &status) == 0 &&
        (status.st_mode & (S_IRWXG | S_IRWXO)))
        throw PlantSettingsError("the plant settings " + file +
                                 " hold a password but other users may read them; run chmod 600 " + file +
                                 " or give the password as OSTREL_PLANT_PASSWORD");
    for (const auto& [key, setter] : keys()) {
        std::string name = environmentName(key);
        if (const char* value = std::getenv(name.c_str())) setter(settings, value, name);
    }
    checkLevel("topic_prefix", settings.topicPrefix);
    checkLevel("line", settings.line);
    checkLevel("machine", settings.machine);
    if (settings.certFile.empty() != settings.keyFile.empty())
        throw PlantSettingsError(
            "the plant settings give only one of certfile and keyfile; a client certificate "
            "needs both");
    if (!settings.certFile.empty() && settings.caFile.empty())
        throw PlantSettingsError(
            "the plant settings give a client certificate but no cafile to check the broker by");
    return settings;
}

} // namespace platform
