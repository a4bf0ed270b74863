#pragma once
// The JSON facade of the server messages. Records map to JSON one key per field, named exactly
// as the field: absent and null keys keep the field's default, unknown keys are ignored,
// optional integers accept absent and null, maps accept any object. Replies come from outside,
// so reading is strict where C++ would otherwise go undefined: a number that does not fit its
// integer field, or a fraction in one, is refused like any other wrong type.
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Optional fields travel as their value, or null when empty.
namespace nlohmann {
template <class T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& value) {
        if (value)
            j = *value;
        else
            j = nullptr;
    }
};
}  // namespace nlohmann

namespace tf {

namespace json_fields {

// A reply nested deeper than this is refused before anything copies or walks it.
inline constexpr int kMaxDepth = 64;

[[noreturn]] inline void Refuse(const nlohmann::json& v, const std::string& why) {
    throw nlohmann::json::type_error::create(302, why, &v);
}

inline void RequireObject(const nlohmann::json& v) {
    if (!v.is_object()) Refuse(v, std::string("type must be object, but is ") + v.type_name());
}

// Every overload is declared before any is defined, so containers of containers find them all.
template <class T>
void ReadValue(const nlohmann::json& v, T& out);
template <std::signed_integral I>
void ReadValue(const nlohmann::json& v, I& out);
void ReadValue(const nlohmann::json& v, bool& out);
void ReadValue(const nlohmann::json& v, double& out);
void ReadValue(const nlohmann::json& v, std::string& out);
void ReadValue(const nlohmann::json& v, nlohmann::json& out);
template <class T>
void ReadValue(const nlohmann::json& v, std::optional<T>& out);
template <class T>
void ReadValue(const nlohmann::json& v, std::vector<T>& out);
template <class T>
void ReadValue(const nlohmann::json& v, std::map<std::string, T>& out);

template <std::signed_integral I>
void ReadValue(const nlohmann::json& v, I& out) {
    using Limits = std::numeric_limits<I>;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(Limits::max())) Refuse(v, "number out of range");
        out = static_cast<I>(u);
    } else if (v.is_number_integer()) {
        const auto s = v.get<std::int64_t>();
        if (s < static_cast<std::int64_t>(Limits::min()) ||
            s > static_cast<std::int64_t>(Limits::max()))
            Refuse(v, "number out of range");
        out = static_cast<I>(s);
    } else if (v.is_number_float()) {
        // Both bounds are powers of two, so they are exact as doubles.
        const double d = v.get<double>();
        const double low = static_cast<double>(Limits::min());
        if (!(d >= low && d < -low) || d != static_cast<double>(static_cast<std::int64_t>(d)))
            Refuse(v, "not a whole number in range");
        out = static_cast<I>(d);
    } else {
        Refuse(v, std::string("type must be number, but is ") + v.type_name());
    }
}

inline void ReadValue(const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) Refuse(v, std::string("type must be boolean, but is ") + v.type_name());
    out = v.get<bool>();
}

inline void ReadValue(const nlohmann::json& v, double& out) {
    if (!v.is_number()) Refuse(v, std::string("type must be number, but is ") + v.type_name());
    out = v.get<double>();
}

inline void ReadValue(const nlohmann::json& v, std::string& out) {
    if (!v.is_string()) Refuse(v, std::string("type must be string, but is ") + v.type_name());
    out = v.get<std::string>();
}

inline void ReadValue(const nlohmann::json& v, nlohmann::json& out) {
    out = v;
}

template <class T>
void ReadValue(const nlohmann::json& v, std::optional<T>& out) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    T value{};
    ReadValue(v, value);
    out = std::move(value);
}

template <class T>
void ReadValue(const nlohmann::json& v, std::vector<T>& out) {
    if (!v.is_array()) Refuse(v, std::string("type must be array, but is ") + v.type_name());
    out.clear();
    out.reserve(v.size());
    for (const auto& item : v) {
        T value{};
        ReadValue(item, value);
        out.push_back(std::move(value));
    }
}

template <class T>
void ReadValue(const nlohmann::json& v, std::map<std::string, T>& out) {
    RequireObject(v);
    out.clear();
    for (const auto& [key, item] : v.items()) {
        T value{};
        ReadValue(item, value);
        out.emplace(key, std::move(value));
    }
}

// A record: its own from_json, found by argument-dependent lookup.
template <class T>
void ReadValue(const nlohmann::json& v, T& out) {
    from_json(v, out);
}

// KEY of the object J into FIELD; an absent or null key leaves FIELD as it is.
template <class T>
void Read(const nlohmann::json& j, const char* key, T& field) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    ReadValue(*it, field);
}

}  // namespace json_fields

// A record's JSON mapping, one key per listed field (the form of nlohmann's
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT, with the checked reads above).
#define TF_JSON_READ_FIELD(field) \
    ::tf::json_fields::Read(nlohmann_json_j, #field, nlohmann_json_t.field);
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
    // JSON text parsed into a document, refusing nesting past kMaxDepth. Throws the reader's
    // errors.
    static nlohmann::json Parse(const std::string& text) {
        return nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t,
                                              nlohmann::json& parsed) {
            if (depth > json_fields::kMaxDepth)
                throw nlohmann::json::out_of_range::create(
                    406, "nesting deeper than " + std::to_string(json_fields::kMaxDepth), &parsed);
            return true;
        });
    }
    // JSON text read into a new T. Lets the reader's errors through to the caller.
    template <class T>
    static T ToObject(const std::string& text) {
        T object{};
        json_fields::ReadValue(Parse(text), object);
        return object;
    }
};

}  // namespace tf
