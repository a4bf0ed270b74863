#include "platform/settings.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace tf {

bool Settings::Load(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        Log::Error("<color=red>Cannot read the settings file " + file + "</color>");
        return false;
    }
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        if (!j.is_object())
            throw nlohmann::json::type_error::create(302, "settings must be an object", &j);
        for (auto& [key, value] : j.items()) {
            if (value.is_string())
                values_[key] = value.get<std::string>();
            else if (value.is_boolean() || value.is_number())
                values_[key] = value.dump();
        }
        return true;
    } catch (const nlohmann::json::exception& e) {
        Log::Error("<color=red>The settings file " + file + " is malformed: " + e.what() +
                   "</color>");
        return false;
    }
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    const std::string text = Get(key);
    if (text == "true") return true;
    if (text == "false") return false;
    return fallback;
}

}  // namespace tf
