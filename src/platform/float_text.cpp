#include "platform/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace tf {
namespace {

// The portable forms lean on the C library's printf and strtod, which the game only ever runs
// in the "C" numeric locale (it never calls setlocale): '.' is the decimal point.

// A decimal number D[0].D[1]D[2]… × 10^exponent with D's first digit not zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The nearest PRECISION-digit decimal to VALUE, as printf rounds it.
Decimal Nearest(double value, int precision) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    Decimal d;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    return d;
}

// One unit of the last digit up or down; the digit count stays (9.9 up is 1.0 × 10^1, 1.0
// down is 9.9 × 10^-1).
Decimal Step(Decimal d, bool up) {
    std::string& s = d.digits;
    int i = static_cast<int>(s.size()) - 1;
    if (up) {
        while (i >= 0 && s[i] == '9') s[i--] = '0';
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[i];
        }
    } else {
        while (i >= 0 && s[i] == '0') s[i--] = '9';
        if (i >= 0) --s[i];
        if (s[0] == '0') {
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        }
    }
    return d;
}

std::string Scientific(const Decimal& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    out += d.exponent < 0 ? "e-" : "e+";
    if (e < 10) out += '0';
    out += std::to_string(e);
    return out;
}

// MAGNITUDE in fixed notation with D's digits. A whole number is written with its exact digits,
// as the standard library does, rather than D's digits and zeros.
std::string Fixed(const Decimal& d, double magnitude) {
    const int n = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    if (e >= n - 1) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        return buffer;
    }
    if (e >= 0) return d.digits.substr(0, e + 1) + "." + d.digits.substr(e + 1);
    return "0." + std::string(static_cast<size_t>(-e - 1), '0') + d.digits;
}

template <class F>
F ReadBack(const Decimal& d) {
    const std::string text = Scientific(d);
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

template <class F>
std::string Shortest(F value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    const F magnitude = std::fabs(value);
    Decimal found;
    for (int precision = 1; precision <= std::numeric_limits<F>::max_digits10; ++precision) {
        const Decimal nearest = Nearest(magnitude, precision);
        const F back = ReadBack<F>(nearest);
        if (back == magnitude) {
            found = nearest;
            break;
        }
        // Where the value's neighbours lie unevenly (at a power of two), the digits on the
        // wider side may read back when the nearest ones do not.
        const Decimal other = Step(nearest, back < magnitude);
        if (ReadBack<F>(other) == magnitude) {
            found = other;
            break;
        }
    }
    if (found.digits.empty()) found = Nearest(magnitude, std::numeric_limits<F>::max_digits10);
    while (found.digits.size() > 1 && found.digits.back() == '0') found.digits.pop_back();
    const std::string fixed = Fixed(found, magnitude), scientific = Scientific(found);
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if ((text[i] | 0x20) != word[i]) return false;
    return true;
}

template <class F>
std::optional<F> Read(std::string_view text, size_t* used) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++at;
    const std::string_view rest = text.substr(at);
    auto done = [&](F value, size_t length) -> std::optional<F> {
        if (used) *used = at + length;
        return negative ? -value : value;
    };
    if (StartsWithNoCase(rest, "infinity")) return done(std::numeric_limits<F>::infinity(), 8);
    if (StartsWithNoCase(rest, "inf")) return done(std::numeric_limits<F>::infinity(), 3);
    if (StartsWithNoCase(rest, "nan")) {
        size_t length = 3;
        // "nan(chars)" is taken whole only when the brackets close.
        if (length < rest.size() && rest[length] == '(') {
            size_t close = length + 1;
            while (close < rest.size() &&
                   (IsDigit(rest[close]) || rest[close] == '_' ||
                    ((rest[close] | 0x20) >= 'a' && (rest[close] | 0x20) <= 'z')))
                ++close;
            if (close < rest.size() && rest[close] == ')') length = close + 1;
        }
        return done(std::numeric_limits<F>::quiet_NaN(), length);
    }
    size_t end = 0;
    bool anyDigit = false, nonZero = false;
    for (; end < rest.size() && IsDigit(rest[end]); ++end) {
        anyDigit = true;
        nonZero = nonZero || rest[end] != '0';
    }
    if (end < rest.size() && rest[end] == '.') {
        ++end;
        for (; end < rest.size() && IsDigit(rest[end]); ++end) {
            anyDigit = true;
            nonZero = nonZero || rest[end] != '0';
        }
    }
    if (!anyDigit) return std::nullopt;
    // An exponent counts only with a digit in it; "1e" and "1e+" read as "1".
    if (end < rest.size() && (rest[end] | 0x20) == 'e') {
        size_t e = end + 1;
        if (e < rest.size() && (rest[e] == '+' || rest[e] == '-')) ++e;
        if (e < rest.size() && IsDigit(rest[e])) {
            while (e < rest.size() && IsDigit(rest[e])) ++e;
            end = e;
        }
    }
    const std::string number(rest.substr(0, end));
    F value;
    if constexpr (std::is_same_v<F, float>)
        value = std::strtof(number.c_str(), nullptr);
    else
        value = std::strtod(number.c_str(), nullptr);
    // Out of range, as from_chars reports it: a finite text beyond the largest value, or one
    // above zero that reads as zero.
    if (std::isinf(value) || (value == 0 && nonZero)) return std::nullopt;
    return done(value, end);
}

#if defined(__cpp_lib_to_chars)
template <class F>
std::string StandardText(F value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string();
}

template <class F>
std::optional<F> StandardRead(std::string_view text, size_t* used) {
    F value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{}) return std::nullopt;
    if (used) *used = static_cast<size_t>(end - text.data());
    return value;
}
#endif

}  // namespace

std::string PortableFloatText(double value) {
    return Shortest(value);
}
std::string PortableFloatText(float value) {
    return Shortest(value);
}
std::optional<double> PortableReadDouble(std::string_view text, size_t* used) {
    return Read<double>(text, used);
}
std::optional<float> PortableReadFloat(std::string_view text, size_t* used) {
    return Read<float>(text, used);
}

#if defined(__cpp_lib_to_chars)
std::string FloatText(double value) {
    return StandardText(value);
}
std::string FloatText(float value) {
    return StandardText(value);
}
std::optional<double> ReadDouble(std::string_view text, size_t* used) {
    return StandardRead<double>(text, used);
}
std::optional<float> ReadFloat(std::string_view text, size_t* used) {
    return StandardRead<float>(text, used);
}
#else
std::string FloatText(double value) {
    return Shortest(value);
}
std::string FloatText(float value) {
    return Shortest(value);
}
std::optional<double> ReadDouble(std::string_view text, size_t* used) {
    return Read<double>(text, used);
}
std::optional<float> ReadFloat(std::string_view text, size_t* used) {
    return Read<float>(text, used);
}
#endif

}  // namespace tf
