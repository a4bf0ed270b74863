#pragma once
// The settings the local services read from the game's settings file: the signing key, the
// envelope switch and key, the payment centre's app key and secret, and the base address the
// game is pointed at (its port is where the services listen unless told otherwise). Secrets
// stay in this record and are never logged.
#include <string>

namespace tf::services {

struct ServiceConfig {
    std::string authKey;
    std::string messageEncryptKey;
    bool isOpenMessageEncrypt = false;
    std::string payCenterUrl;
    // The payment centre's application key and signing secret.
    std::string payCenterAppKey;
    std::string payCenterAppSecret;
};

// Reads FILE (one JSON object; values are strings, "true"/"false" for the switch). False, with
// ERROR saying why in words that name no secret, when the file cannot be read, lacks
// `authKey`, or has an envelope key of a length AES cannot use while the envelope is on.
bool LoadServiceConfig(const std::string& file, ServiceConfig& config, std::string& error);

// The port of a loopback http address such as "http://127.0.0.1:8787", or 0.
int LoopbackPort(const std::string& url);

}  // namespace tf::services
