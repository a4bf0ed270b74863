#pragma once
// The JSON facade of the server messages: each record maps to JSON one key per field, read with
// the strict field readers of platform/json_fields.h.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json_fields.h"
#include "platform/json_text.h"

namespace tf {

// A record's JSON mapping, one key per listed field (the form of nlohmann's
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT, with the checked reads above).
#define TF_JSON_READ_FIELD(field) \
    ::tf::json_fields::ReadField(nlohmann_json_j, #field, nlohmann_json_t.field);
#define TF_JSON_RECORD(Type, ...)                                                         \
    inline void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))          \
    }                                                                                     \
    inline void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) { \
        ::tf::json_fields::RequireObject(nlohmann_json_j);                                \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TF_JSON_READ_FIELD, __VA_ARGS__))        \
    }
// The same for a record that adds fields to a base record.
#define TF_JSON_DERIVED_RECORD(Type, Base, ...)                                           \
    inline void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {   \
        to_json(nlohmann_json_j, static_cast<const Base&>(nlohmann_json_t));              \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))          \
    }                                                                                     \
    inline void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) { \
        from_json(nlohmann_json_j, static_cast<Base&>(nlohmann_json_t));                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TF_JSON_READ_FIELD, __VA_ARGS__))        \
    }

struct JsonHelper {
    // The record as JSON text. Text that is not valid UTF-8 is written with replacement
    // characters rather than failing.
    template <class T>
    static std::string ToJson(const T& object) {
        return nlohmann::json(object).dump(-1, ' ', false,
                                           nlohmann::json::error_handler_t::replace);
    }
    // JSON text parsed into a document, refusing nesting past kMaxJsonDepth before anything
    // copies or walks it. Throws the reader's errors.
    static nlohmann::json Parse(const std::string& text) { return ParseJsonText(text); }
    // JSON text read into a new T. Lets the reader's errors through to the caller.
    template <class T>
    static T ToObject(const std::string& text) {
        T object{};
        json_fields::ReadValue(Parse(text), object);
        return object;
    }
};

}  // namespace tf
