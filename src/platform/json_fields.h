#pragma once
// Reading records from JSON that comes from outside the program (the game's resources, the saved
// record, server replies). Records map one key per field, named exactly as the field: absent and
// null keys keep the field's default, unknown keys are ignored, optional integers accept absent
// and null, maps accept any object. Reading is strict where C++ would otherwise go undefined: a
// number that does not fit its integer field, or a fraction in one, is refused (a type error)
// like any other wrong kind of value, since converting it would wrap around.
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

[[noreturn]] inline void Refuse(const nlohmann::json& v, const std::string& why) {
    throw nlohmann::json::type_error::create(302, why, &v);
}

inline void RequireObject(const nlohmann::json& v) {
    if (!v.is_object()) Refuse(v, std::string("type must be object, but is ") + v.type_name());
}

// The same, naming what was expected ("a level", "the saved progress").
inline void RequireObject(const nlohmann::json& v, const char* what) {
    if (!v.is_object()) Refuse(v, std::string(what) + " must be an object");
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

// KEY of the object J into FIELD; an absent or null key leaves FIELD as it is. Keys a record
// does not read are never looked at, whatever they hold.
template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& field) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    ReadValue(*it, field);
}

}  // namespace json_fields

}  // namespace tf
