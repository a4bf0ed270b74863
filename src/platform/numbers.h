#pragma once
// Numbers written as text by people and files (command-line options, script lines, shape
// strings, rich text tags): a number is one whole token read by std::from_chars, so anything
// left over ("960x3", "0x10", "1.9" for a count) or a value outside the range asked for refuses
// it rather than being cut off or wrapped.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/float_text.h"

namespace tf {

// TOKEN as a T within [lo, hi]; nullopt when it is not one whole number of that kind (a float
// must also be finite) or lies outside.
template <class T>
std::optional<T> ParseNumber(std::string_view token, T lo, T hi) {
    T value{};
    if constexpr (std::is_floating_point_v<T>) {
        size_t used = 0;
        std::optional<T> read;
        if constexpr (std::is_same_v<T, float>)
            read = ReadFloat(token, &used);
        else
            read = ReadDouble(token, &used);
        if (!read || used != token.size() || !std::isfinite(*read)) return std::nullopt;
        value = *read;
    } else {
        const char* end = token.data() + token.size();
        const auto [stop, ec] = std::from_chars(token.data(), end, value);
        if (token.empty() || ec != std::errc{} || stop != end) return std::nullopt;
    }
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

}  // namespace tf
