#pragma once
// Reading the fields a record maps from JSON. An absent key keeps the field as it is; a value of
// another kind, a fraction, or a number the field cannot hold is refused (a type error), since
// converting it would wrap around or be undefined. Keys the record does not map are never
// looked at, whatever they hold.
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf::json_fields {

[[noreturn]] inline void Refuse(const nlohmann::json& v, const std::string& what) {
    throw nlohmann::json::type_error::create(302, what, &v);
}

inline void RequireObject(const nlohmann::json& v, const char* what) {
    if (!v.is_object()) Refuse(v, std::string(what) + " must be an object");
}

// Whole numbers written with a point (5.0) are still whole numbers.
template <class T>
bool IsWholeIn(double d) {
    const double bound = std::ldexp(1.0, std::numeric_limits<T>::digits);
    return d == std::trunc(d) && d >= -bound && d < bound;
}

template <class T>
requires std::is_integral_v<T> && std::is_signed_v<T>
void ReadValue(const nlohmann::json& v, T& out) {
    if (v.is_number_unsigned() && std::in_range<T>(v.get<uint64_t>())) {
        out = static_cast<T>(v.get<uint64_t>());
    } else if (v.is_number_integer() && !v.is_number_unsigned() &&
               std::in_range<T>(v.get<int64_t>())) {
        out = static_cast<T>(v.get<int64_t>());
    } else if (v.is_number_float() && IsWholeIn<T>(v.get<double>())) {
        out = static_cast<T>(v.get<double>());
    } else {
        Refuse(v, "a whole number in range was expected");
    }
}

inline void ReadValue(const nlohmann::json& v, bool& out) {
    out = v.get<bool>();
}
inline void ReadValue(const nlohmann::json& v, std::string& out) {
    out = v.get<std::string>();
}

// A record of the game: its own from_json reads its fields the same way.
template <class T>
requires std::is_class_v<T>
void ReadValue(const nlohmann::json& v, T& out) {
    from_json(v, out);
}

template <class T>
void ReadValue(const nlohmann::json& v, std::vector<T>& out) {
    if (!v.is_array()) Refuse(v, "a list was expected");
    std::vector<T> items(v.size());
    for (size_t i = 0; i < items.size(); ++i) ReadValue(v[i], items[i]);
    out = std::move(items);
}

template <class T>
void ReadField(const nlohmann::json& object, const char* key, T& field) {
    if (auto it = object.find(key); it != object.end()) ReadValue(*it, field);
}

}  // namespace tf::json_fields
