/*
 * Reads a JSON file into a map of texts, which the getters then look up. The whole text is parsed
 * before the map is touched, so a failed load changes nothing; a good one overwrites the keys it
 * names and keeps the rest.
 */
#include "platform/settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"

namespace tf {

bool Settings::Load(const std::string& file, std::string& problem) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        problem = "the settings file " + file + " is a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        // The iterators bypass the stream and read its buffer, so an exception there sets no flag;
        // setting it here lets the check below report it.
        in.setstate(std::ios::badbit);
    }
    if (!in.is_open() || in.bad()) {
        problem = "cannot read the settings file " + file;
        return false;
    }
    try {
        const nlohmann::json j = ParseJsonText(text);
        if (!j.is_object())
            throw nlohmann::json::type_error::create(302, "settings must be an object", &j);
        // Nulls, arrays and nested objects are skipped without an error.
        for (auto& [key, value] : j.items()) {
            if (value.is_string())
                values_[key] = value.get<std::string>();
            else if (value.is_boolean() || value.is_number())
                values_[key] = value.dump();
        }
        return true;
    } catch (const nlohmann::json::exception& e) {
        problem = "the settings file " + file + " is malformed: " + e.what();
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
