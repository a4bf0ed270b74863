#pragma once
// Fractions as text and back, the way std::to_chars and std::from_chars write and read them:
// the shortest text that reads back as the same value, in fixed or scientific notation,
// whichever is shorter (fixed on a tie). Signed requests carry such texts, so every build must
// write exactly the same characters; a standard library without the floating-point forms of
// to_chars/from_chars (the browser build's) gets the portable ones below.
#include <optional>
#include <string>
#include <string_view>

namespace tf {

// The shortest round-trip text of VALUE ("0.1", "1e+20", "-0", "inf", "nan").
std::string FloatText(double value);
std::string FloatText(float value);

// How much of TEXT reads as a number in from_chars's general format (no leading '+' or blank,
// no hex), and the value: nullopt when no number starts TEXT; `used` is the length taken.
std::optional<double> ReadDouble(std::string_view text, size_t* used = nullptr);
std::optional<float> ReadFloat(std::string_view text, size_t* used = nullptr);

// The portable forms, built everywhere so that a test can hold them to the standard library's.
std::string PortableFloatText(double value);
std::string PortableFloatText(float value);
std::optional<double> PortableReadDouble(std::string_view text, size_t* used = nullptr);
std::optional<float> PortableReadFloat(std::string_view text, size_t* used = nullptr);

}  // namespace tf
