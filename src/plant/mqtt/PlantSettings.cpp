/*
 * Builds the settings of the plant link from an optional key = value file and from environment
 * variables, and refuses them with a PlantSettingsError at the first fault found. One table of
 * setters serves both sources: file lines are applied first, then the variables, so a variable
 * wins over the file. Checks of single numbers happen inside the setters, where the file line or
 * variable is still known for the message. Checks that need the merged result, such as topic
 * levels, MQTT text limits and the certificate files, run last.
 */
#include "plant/mqtt/PlantSettings.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace platform {

namespace {

std::string trimmed(const std::string& text) {
    // The carriage return is in the set so that a file with Windows line ends reads the same. For
    // " port\r", from is 1 and to is 4, which leaves the four characters "port".
    size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos) return {};
    size_t to = text.find_last_not_of(" \t\r");
    return text.substr(from, to - from + 1);
}

int number(const std::string& key, const std::string& value, int low, int high, const std::string& where) {
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    // A stop before the end of the text refuses "1883x". A number too large for long comes back as
    // the largest long and fails the range test, so errno need not be asked.
    if (value.empty() || *end || n < low || n > high)
        throw PlantSettingsError(where + ": " + key + " = " + value + " is not a number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(n);
}

using Setter = std::function<void(PlantSettings&, const std::string& value, const std::string& where)>;

const std::map<std::string, Setter>& keys() {
    // Built at the first call and shared by the file and the environment: a new entry here is at
    // once a file key and a variable. The list of settings in the message for an unknown key is
    // separate text and has to be extended by hand.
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

// For example, topic_prefix becomes OSTREL_PLANT_TOPIC_PREFIX; characters other than a to z stay
// as they are.
std::string environmentName(const std::string& key) {
    std::string name = "OSTREL_PLANT_";
    for (char c : key)
        name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

// A topic level of ours: not empty, no wildcard, no separator.
void checkLevel(const char* key, const std::string& value) {
    if (value.empty())
        throw PlantSettingsError(std::string("the plant settings name no ") + key + "; give " + key +
                                 " = NAME in the file or " + environmentName(key) + " in the environment");
    // The zero byte needs its own search, because the character list is a C string and ends at its
    // first zero. PlantLink passes topics on with c_str(), which would cut them there.
    if (value.find_first_of("+#/") != std::string::npos || value.find('\0') != std::string::npos)
        throw PlantSettingsError(std::string("the plant settings' ") + key + " \"" + value +
                                 "\" holds +, # or /; a topic level may not");
}

// MQTT strings are UTF-8 of at most 65535 bytes; the longest topic of ours ends in "/state".
void checkMqttText(const char* what, const std::string& text) {
    constexpr size_t kLongest = 65535;
    if (text.size() > kLongest)
        throw PlantSettingsError(std::string("the plant settings make a ") + what + " of " +
                                 std::to_string(text.size()) + " bytes; MQTT takes at most " +
                                 std::to_string(kLongest) + ", shorten " +
                                 (std::string(what) == "topic" ? "topic_prefix, line or machine" : what));
    // The length test above has to come first: it keeps the size within what the cast to int can
    // hold.
    if (mosquitto_validate_utf8(text.c_str(), static_cast<int>(text.size())) != MOSQ_ERR_SUCCESS)
        throw PlantSettingsError(std::string("the plant settings' ") + what +
                                 " is not UTF-8 text; write the settings file in UTF-8");
}

// As ssh does with a key: one others may read is refused, not used.
void checkKeyFile(const std::string& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        throw PlantSettingsError("cannot read the plant settings' keyfile " + file + ": " +
                                 std::strerror(errno) + "; check the file name");
    // Any permission bit for group or others is enough, so 0640 is refused while 0600 and 0400
    // pass.
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        throw PlantSettingsError("the plant settings' keyfile " + file +
                                 " may be read by other users; run chmod 600 " + file);
}

} // namespace

PlantSettings readPlantSettings(const std::string& file) {
    PlantSettings settings;
    // Without a file name the settings come from the defaults and the environment alone; a name
    // that cannot be opened is an error, not a reason to fall back.
    if (!file.empty()) {
        std::ifstream in(file);
        if (!in) throw PlantSettingsError("cannot read the plant settings " + file + "; check the file name");
        std::string line;
        int number = 0;
        std::map<std::string, int> given; // key: the line it was first given on
        while (std::getline(in, line)) {
            ++number;
            std::string where = file + ":" + std::to_string(number);
            std::string text = trimmed(line);
            // A # starts a comment only as the first character of the trimmed line; later in a
            // line it is part of the value.
            if (text.empty() || text[0] == '#') continue;
            // The first equals sign divides the line, so a value may hold more of them: "password
            // = a=b" gives "a=b".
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
            // emplace leaves an existing entry alone, so on a repeat, first still points to the
            // line number of the earlier one.
            auto [first, isNew] = given.emplace(key, number);
            if (!isNew)
                throw PlantSettingsError(where + ": " + key + " is given twice (first on line " +
                                         std::to_string(first->second) + "); keep one of them");
            setter->second(settings, value, where);
        }
    }
    // As ssh does with a key: a password others can read is refused, not used.
    struct stat status {};
    // Asked before the environment is applied, so that only a password from the file counts here.
    // One given as a variable does not make the file's permissions matter.
    if (!file.empty() && !settings.password.empty() && stat(file.c_str(), &status) == 0 &&
        (status.st_mode & (S_IRWXG | S_IRWXO)))
        throw PlantSettingsError("the plant settings " + file +
                                 " hold a password but other users may read them; run chmod 600 " + file +
                                 " or give the password as OSTREL_PLANT_PASSWORD");
    for (const auto& [key, setter] : keys()) {
        std::string name = environmentName(key);
        // A variable that is set but empty still counts and replaces the file's value. Values are
        // taken untrimmed, and the variable's name stands where a file line would in messages.
        if (const char* value = std::getenv(name.c_str())) setter(settings, value, name);
    }
    if (settings.host.empty())
        throw PlantSettingsError("the plant settings give an empty host; give host = the broker's name or "
                                 "address, or leave the line out for 127.0.0.1");
    checkLevel("topic_prefix", settings.topicPrefix);
    checkLevel("line", settings.line);
    checkLevel("machine", settings.machine);
    // The assembled topic is measured, since levels that are each short enough can exceed the
    // limit together.
    checkMqttText("topic", settings.stateTopic());
    checkMqttText("client_id", settings.client());
    // True when exactly one of the two is empty; both or neither go on.
    if (settings.certFile.empty() != settings.keyFile.empty())
        throw PlantSettingsError(
            "the plant settings give only one of certfile and keyfile; a client certificate "
            "needs both");
    // PlantLink sets up TLS only when cafile is given, so a client certificate without it would
    // never be used.
    if (!settings.certFile.empty() && settings.caFile.empty())
        throw PlantSettingsError(
            "the plant settings give a client certificate but no cafile to check the broker by");
    if (!settings.keyFile.empty()) checkKeyFile(settings.keyFile);
    return settings;
}

} // namespace platform
