/*
 * Loads operator settings from a JSON file into a map of texts and answers lookups from that map.
 * Load reads the whole file, parses it, checks the known keys and only then stores. Get and
 * GetBool see whatever the loads and Set calls so far have left, a later value replacing an
 * earlier one under the same key.
 */
#include "platform/settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"

namespace tf {
namespace {

// What VALUE is, in words; never the value itself, which may be a key.
std::string KindOf(const nlohmann::json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "true or false";
    // Must come before is_number, which also holds for integers: 5 is "a whole number", 5.5 "a
    // number".
    if (value.is_number_integer()) return "a whole number";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a text";
    if (value.is_array()) return "an array";
    return "an object";
}

// Why VALUE cannot be a setting of KIND; empty when it can.
std::string WrongKind(const nlohmann::json& value, SettingKind kind) {
    switch (kind) {
        case SettingKind::Text:
            if (value.is_string()) return {};
            return "must be a text, not " + KindOf(value);
        case SettingKind::Switch:
            if (value.is_boolean() || value == "true" || value == "false") return {};
            return "must be true or false (or the text \"true\" or \"false\"), not " +
                   (value.is_string() ? std::string("another text") : KindOf(value));
        case SettingKind::TextOrWhole:
            if (value.is_string() || value.is_number_integer()) return {};
            return "must be a text or a whole number, not " + KindOf(value);
    }
    return {};
}

}  // namespace

bool Settings::Load(const std::string& file, std::string& problem, const SettingKinds& kinds) {
    std::error_code ec;
    // With the error code this does not throw; a missing file gives false here and is reported by
    // the is_open test below.
    if (std::filesystem::is_directory(file, ec)) {
        problem = "the settings file " + file + " is a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        // An exception while reading is turned into the stream's bad state, so it ends in the same
        // "cannot read" answer as a failed open.
        in.setstate(std::ios::badbit);
    }
    if (!in.is_open() || in.bad()) {
        problem = "cannot read the settings file " + file;
        return false;
    }
    try {
        const nlohmann::json j = ParseJsonText(text);
        // Thrown so that the handler below reports a list or a bare value as malformed, just like
        // a syntax error.
        if (!j.is_object())
            throw nlohmann::json::type_error::create(302, "settings must be an object", &j);
        // Checks every known key before the next loop stores anything, so a wrong kind in the last
        // key still leaves values_ as it was.
        for (auto& [key, value] : j.items()) {
            auto kind = kinds.find(key);
            if (kind == kinds.end()) continue;
            if (std::string why = WrongKind(value, kind->second); !why.empty()) {
                problem = "the settings file " + file + ": \"" + key + "\" " + why;
                return false;
            }
        }
        // Strings are stored without their JSON quotes; dump turns 8080 into "8080" and true into
        // "true", the spelling GetBool compares with. Nulls, arrays and nested objects are passed
        // over.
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
    // An absent key reads as the empty text, which matches neither word and so gives the fallback.
    const std::string text = Get(key);
    if (text == "true") return true;
    if (text == "false") return false;
    return fallback;
}

}  // namespace tf
