/*
 * Loads the services' settings from a JSON file and picks the port out of a loopback address.
 * Loading copies the known keys as text first and checks them afterwards, so a failed key check
 * leaves the caller's config already overwritten.
 */
#include "service_config.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <sstream>

namespace tf::services {
namespace {

// A missing key reads as an empty string and a non-string value as its JSON text, so the boolean
// true and the string "true" both switch encryption on.
std::string Text(const nlohmann::json& settings, const char* key) {
    auto it = settings.find(key);
    if (it == settings.end()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

bool LoadServiceConfig(const std::string& file, ServiceConfig& config, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the settings file " + file;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON yields a discarded value, which is not an object, so one test
    // catches both cases.
    nlohmann::json settings = nlohmann::json::parse(text.str(), nullptr, false);
    if (!settings.is_object()) {
        error = "the settings file " + file + " is not a JSON object";
        return false;
    }
    config.authKey = Text(settings, "authKey");
    config.messageEncryptKey = Text(settings, "messageEncryptKey");
    config.isOpenMessageEncrypt = Text(settings, "isOpenMessageEncrypt") == "true";
    config.payCenterUrl = Text(settings, "payCenterUrl");
    config.payCenterAppKey = Text(settings, "payCenterAppKey");
    config.payCenterAppSecret = Text(settings, "payCenterAppSecret");
    if (config.authKey.empty()) {
        error = "the settings file " + file + " has no authKey";
        return false;
    }
    std::size_t keySize = config.messageEncryptKey.size();
    if (config.isOpenMessageEncrypt && keySize != 16 && keySize != 24 && keySize != 32) {
        error =
            "messageEncryptKey must be 16, 24 or 32 bytes long while isOpenMessageEncrypt is on";
        return false;
    }
    return true;
}

int LoopbackPort(const std::string& url) {
    for (const char* prefix : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
        std::string_view head(prefix);
        if (url.compare(0, head.size(), head) != 0) continue;
        int port = 0;
        const char* begin = url.data() + head.size();
        const char* end = url.data() + url.size();
        auto [next, ec] = std::from_chars(begin, end, port);
        bool rest = next == end || *next == '/';
        return ec == std::errc() && rest && port > 0 && port < 65536 ? port : 0;
    }
    return 0;
}

}  // namespace tf::services
