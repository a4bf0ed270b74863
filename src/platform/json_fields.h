#pragma once
// The one way records travel as JSON: the game's resources, the saved progress, the game server's
// and the payment centre's replies. A record lists its fields once, each with its key, in a
// `VisitFields` beside it:
//
//     void VisitFields(json_fields::RecordOf<Balance> auto& r, auto&& visit) {
//         visit("money", r.money);
//         visit("chips", r.chips);
//     }
//
// and the one reader (`Read`, `ReadSalvaging`) and the one writer (`Write`) here walk that list.
// A record that adds fields to another starts its list with `VisitFields(BaseOf<Base>(r), visit)`.
//
// Reading: absent and null keys keep the field's value, unknown keys are ignored, optional fields
// accept absent and null, maps accept any object. Everything else must be of the field's kind: a
// value of another kind, a number that does not fit its integer field or a fraction in one (C++
// would wrap it or go undefined) refuses the record. The error names where the value sits
//     field "data.list[0].amount": type must be number, but is string
// and never the value itself, which may be a token.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

namespace json_fields {

// R is T or const T: one field list serves the reader and the writer.
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// The base part of a derived record, const when R is.
template <class Base, class R>
auto& BaseOf(R& r) {
    if constexpr (std::is_const_v<R>)
        return static_cast<const Base&>(r);
    else
        return static_cast<Base&>(r);
}

struct IgnoreField {
    template <class F>
    void operator()(const char*, F&) const {}
};

// A type with a field list (found by argument-dependent lookup).
template <class T>
concept Record = std::is_class_v<T> && requires(T& r) {
    VisitFields(r, IgnoreField{});
};

// Where a value sits in the document, for messages: "data.list[0].amount". Lives on the stack of
// the reader, one link per level.
class Path {
  public:
    Path() = default;
    Path(const Path& up, std::string_view key) : up_(&up), key_(key) {}
    Path(const Path& up, size_t index) : up_(&up), index_(index), isIndex_(true) {}
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    bool IsRoot() const { return up_ == nullptr; }
    std::string Text() const {
        if (!up_) return {};
        std::string text = up_->Text();
        if (isIndex_) return text + "[" + std::to_string(index_) + "]";
        return text.empty() ? std::string(key_) : text + "." + std::string(key_);
    }

  private:
    const Path* up_ = nullptr;
    std::string_view key_;
    size_t index_ = 0;
    bool isIndex_ = false;
};

[[noreturn]] inline void Refuse(const nlohmann::json& v, const Path& at, const std::string& why) {
    throw nlohmann::json::type_error::create(
        302, at.IsRoot() ? why : "field \"" + at.Text() + "\": " + why, &v);
}

[[noreturn]] inline void RefuseKind(const nlohmann::json& v, const Path& at, const char* kind) {
    Refuse(v, at, std::string("type must be ") + kind + ", but is " + v.type_name());
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsTextMap : std::false_type {};
template <class T>
struct IsTextMap<std::map<std::string, T>> : std::true_type {};

// ---- The strict reader ---------------------------------------------------------------------

// Every overload is declared before any is defined, so containers of records find them all.
template <std::signed_integral I>
void ReadValue(const nlohmann::json& v, I& out, const Path& at);
void ReadValue(const nlohmann::json& v, bool& out, const Path& at);
void ReadValue(const nlohmann::json& v, double& out, const Path& at);
void ReadValue(const nlohmann::json& v, std::string& out, const Path& at);
void ReadValue(const nlohmann::json& v, nlohmann::json& out, const Path& at);
template <class T>
void ReadValue(const nlohmann::json& v, std::optional<T>& out, const Path& at);
template <class T>
void ReadValue(const nlohmann::json& v, std::vector<T>& out, const Path& at);
template <class T>
void ReadValue(const nlohmann::json& v, std::map<std::string, T>& out, const Path& at);
template <Record T>
void ReadValue(const nlohmann::json& v, T& out, const Path& at);

template <std::signed_integral I>
void ReadValue(const nlohmann::json& v, I& out, const Path& at) {
    using Limits = std::numeric_limits<I>;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(Limits::max())) Refuse(v, at, "number out of range");
        out = static_cast<I>(u);
    } else if (v.is_number_integer()) {
        const auto s = v.get<std::int64_t>();
        if (s < static_cast<std::int64_t>(Limits::min()) ||
            s > static_cast<std::int64_t>(Limits::max()))
            Refuse(v, at, "number out of range");
        out = static_cast<I>(s);
    } else if (v.is_number_float()) {
        // Both bounds are powers of two, so they are exact as doubles.
        const double d = v.get<double>();
        const double low = static_cast<double>(Limits::min());
        if (!(d >= low && d < -low) || d != static_cast<double>(static_cast<std::int64_t>(d)))
            Refuse(v, at, "not a whole number in range");
        out = static_cast<I>(d);
    } else {
        RefuseKind(v, at, "number");
    }
}

inline void ReadValue(const nlohmann::json& v, bool& out, const Path& at) {
    if (!v.is_boolean()) RefuseKind(v, at, "boolean");
    out = v.get<bool>();
}

inline void ReadValue(const nlohmann::json& v, double& out, const Path& at) {
    if (!v.is_number()) RefuseKind(v, at, "number");
    out = v.get<double>();
}

inline void ReadValue(const nlohmann::json& v, std::string& out, const Path& at) {
    if (!v.is_string()) RefuseKind(v, at, "string");
    out = v.get<std::string>();
}

inline void ReadValue(const nlohmann::json& v, nlohmann::json& out, const Path&) {
    out = v;
}

template <class T>
void ReadValue(const nlohmann::json& v, std::optional<T>& out, const Path& at) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    T value{};
    ReadValue(v, value, at);
    out = std::move(value);
}

template <class T>
void ReadValue(const nlohmann::json& v, std::vector<T>& out, const Path& at) {
    if (!v.is_array()) RefuseKind(v, at, "array");
    out.clear();
    out.reserve(v.size());
    for (size_t n = 0; n < v.size(); ++n) {
        T value{};
        ReadValue(v[n], value, Path(at, n));
        out.push_back(std::move(value));
    }
}

template <class T>
void ReadValue(const nlohmann::json& v, std::map<std::string, T>& out, const Path& at) {
    if (!v.is_object()) RefuseKind(v, at, "object");
    out.clear();
    for (const auto& [key, item] : v.items()) {
        T value{};
        ReadValue(item, value, Path(at, key));
        out.emplace(key, std::move(value));
    }
}

template <Record T>
void ReadValue(const nlohmann::json& v, T& out, const Path& at) {
    if (!v.is_object()) RefuseKind(v, at, "object");
    VisitFields(out, [&](const char* key, auto& field) {
        const auto it = v.find(key);
        if (it == v.end() || it->is_null()) return;
        ReadValue(*it, field, Path(at, key));
    });
}

// J read into RECORD: the fields J holds replace those of RECORD, the others stay as they are
// (so a caller may start from defaults of its own). Throws nlohmann::json::type_error naming the
// field when a value does not read; RECORD is then partly read.
template <Record T>
void Read(const nlohmann::json& j, T& record) {
    ReadValue(j, record, Path());
}

// ---- The salvaging reader ------------------------------------------------------------------

template <class T>
struct IsOptionalRecord : std::false_type {};
template <Record T>
struct IsOptionalRecord<std::optional<T>> : std::true_type {};
template <class T>
struct IsRecordList : std::false_type {};
template <Record T>
struct IsRecordList<std::vector<T>> : std::true_type {};

template <class T>
void SalvageValue(const nlohmann::json& v, T& out, std::vector<std::string>& unread,
                  const Path& at) {
    if constexpr (Record<T>) {
        if (!v.is_object()) {
            unread.push_back(at.Text());
            return;
        }
        VisitFields(out, [&](const char* key, auto& field) {
            const auto it = v.find(key);
            if (it == v.end() || it->is_null()) return;
            SalvageValue(*it, field, unread, Path(at, key));
        });
    } else if constexpr (IsOptionalRecord<T>::value) {
        if (!v.is_object()) {
            unread.push_back(at.Text());
            return;
        }
        typename T::value_type value = out.value_or(typename T::value_type{});
        SalvageValue(v, value, unread, at);
        out = std::move(value);
    } else if constexpr (IsRecordList<T>::value) {
        if (!v.is_array()) {
            unread.push_back(at.Text());
            return;
        }
        T read;
        read.reserve(v.size());
        for (size_t n = 0; n < v.size(); ++n) {
            typename T::value_type item{};
            SalvageValue(v[n], item, unread, Path(at, n));
            read.push_back(std::move(item));
        }
        out = std::move(read);
    } else {
        T value = out;
        try {
            ReadValue(v, value, at);
        } catch (const nlohmann::json::exception&) {
            unread.push_back(at.Text());
            return;
        }
        out = std::move(value);
    }
}

// J read into RECORD field by field, for damaged stored data: every field that reads replaces
// that of RECORD; one that does not keeps what RECORD holds and its place is added to UNREAD
// ("coin", "stagesList[3].stars"). Records nested in the record, in an optional or in a list are
// salvaged the same way, entry by entry (a list entry that does not read starts from its
// defaults, "stagesList[3]"); any other list is taken whole or not at all (half a board is no
// board). Throws nlohmann::json::type_error only when J is not an object.
template <Record T>
void ReadSalvaging(const nlohmann::json& j, T& record, std::vector<std::string>& unread) {
    const Path root;
    if (!j.is_object()) RefuseKind(j, root, "object");
    SalvageValue(j, record, unread, root);
}

// ---- The writer ----------------------------------------------------------------------------

// VALUE as JSON, a record as an object with its keys as listed (so an ordered_json keeps the
// record's field order); an empty optional is null.
template <class Json = nlohmann::json, class T>
Json Write(const T& value) {
    if constexpr (Record<T>) {
        Json j = Json::object();
        VisitFields(value,
                    [&](const char* key, const auto& field) { j[key] = Write<Json>(field); });
        return j;
    } else if constexpr (IsOptional<T>::value) {
        return value ? Write<Json>(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json list = Json::array();
        for (const auto& item : value) list.push_back(Write<Json>(item));
        return list;
    } else if constexpr (IsTextMap<T>::value) {
        Json object = Json::object();
        for (const auto& [key, item] : value) object[key] = Write<Json>(item);
        return object;
    } else {
        static_assert(
            std::is_arithmetic_v<T> || std::is_same_v<T, std::string> || std::is_same_v<T, Json>,
            "a record field must be a number, a boolean, a string, JSON, an optional, "
            "a list, a map by text or a record");
        return Json(value);
    }
}

}  // namespace json_fields

// Records take part in nlohmann's conversions (`j.get<T>()`, `nlohmann::json(record)`) through
// the same reader and writer.
template <json_fields::Record T>
void to_json(nlohmann::json& j, const T& record) {
    j = json_fields::Write(record);
}
template <json_fields::Record T>
void from_json(const nlohmann::json& j, T& record) {
    json_fields::Read(j, record);
}

}  // namespace tf
