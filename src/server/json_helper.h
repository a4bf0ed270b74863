#pragma once
// The JSON facade of the server messages: reply text into its record and a record into text,
// through the one record reader and writer of platform/json_fields.h.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json_fields.h"
#include "platform/json_text.h"

namespace tf {

struct JsonHelper {
    // The record as JSON text. Text that is not valid UTF-8 is written with replacement
    // characters rather than failing.
    template <class T>
    static std::string ToJson(const T& object) {
        return json_fields::Write(object).dump(-1, ' ', false,
                                               nlohmann::json::error_handler_t::replace);
    }
    // JSON text parsed into a document, refusing nesting past kMaxJsonDepth before anything
    // copies or walks it. Throws the reader's errors.
    static nlohmann::json Parse(const std::string& text) { return ParseJsonText(text); }
    // JSON text read into a new T. Lets the reader's errors through to the caller.
    template <class T>
    static T ToObject(const std::string& text) {
        T object{};
        json_fields::Read(Parse(text), object);
        return object;
    }
};

}  // namespace tf
