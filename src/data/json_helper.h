#pragma once
// The JSON adapter of the server and payment messages: one key per public field, through
// nlohmann's mapping of each record. Failures come back as empty results, never exceptions.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tf {

struct JsonHelper {
    template <class T>
    static std::string ToJson(const T& object) {
        try {
            return nlohmann::json(object).dump();
        } catch (const nlohmann::json::exception&) {
            return {};
        }
    }
    // The record read from text; nullopt when the text is not JSON of that record.
    template <class T>
    static std::optional<T> ToObject(const std::string& text) {
        try {
            return nlohmann::json::parse(text).get<T>();
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }
};

}  // namespace tf
