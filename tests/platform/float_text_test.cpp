// The browser build writes the fractions of signed requests with the portable forms: they must
// give the standard library's characters exactly, or a server checking the signature refuses
// every such request.
#include "platform/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace tf {
namespace {

// Gives the expected text for both writing tests. The overload without a format or precision
// writes the fewest digits that read back to the same value, and takes the shorter of fixed and
// scientific notation. Keeping F as the argument's own type matters: 0.1f gives 0.1, but widened
// to double it would need 0.10000000149011612.
template <class F>
std::string Standard(F value) {
    // Ample for the shortest form, where even a negative double with 17 digits and a three-digit
    // exponent takes 24 characters.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars adds no terminating zero, so the string is built from the end pointer. A failed
    // conversion becomes a question mark, which shows up as a mismatch in the caller.
    return ec == std::errc{} ? std::string(buffer, end) : "?";
}

TEST(FloatTextTest, WritesWhatToCharsWrites) {
    using L = std::numeric_limits<double>;
    // Gathers the edges: signed zeros, lengths where fixed and scientific notation compete (100
    // stays 100, 0.0001 becomes 1e-04), subnormals, both ends of the range, infinities and NaNs.
    // 9007199254740993.0 is 2^53 + 1, which a double can't hold, so it is stored as
    // 9007199254740992.
    const double doubles[] = {0.0,
                              -0.0,
                              1,
                              -1,
                              0.1,
                              0.5,
                              4.99,
                              9.99,
                              19.99,
                              99.99,
                              0.3,
                              2.675,
                              1e21,
                              1e22,
                              1e-7,
                              123456789012345680000.0,
                              1.2345678901234567e-8,
                              100,
                              1e15,
                              1e16,
                              1e17,
                              123456.0,
                              0.0001,
                              0.00001,
                              1234.5e10,
                              L::max(),
                              L::min(),
                              L::denorm_min(),
                              L::epsilon(),
                              std::ldexp(1.0, 54),
                              std::ldexp(1.0, -1022),
                              std::ldexp(1.0, 1023),
                              9007199254740993.0,
                              5e-324,
                              2.2250738585072009e-308,
                              1.7976931348623157e308,
                              L::infinity(),
                              -L::infinity(),
                              L::quiet_NaN(),
                              -L::quiet_NaN()};
    // Comparing text rather than numbers lets NaN match NaN and keeps -0 distinct from 0.
    for (double d : doubles) EXPECT_EQ(PortableFloatText(d), Standard(d)) << d;
    using FL = std::numeric_limits<float>;
    // Floats need their own list because their shortest digits differ from a double's. 16777217.0f
    // is 2^24 + 1 and is stored as 16777216.
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            4.99f,
                            19.99f,
                            1e10f,
                            3.4028235e38f,
                            1e-45f,
                            FL::min(),
                            16777217.0f,
                            0.3f,
                            1e-7f,
                            12345678.0f,
                            7.0e-3f,
                            std::ldexp(1.0f, 90),
                            std::ldexp(1.0f, -126),
                            FL::infinity()};
    for (float f : floats) EXPECT_EQ(PortableFloatText(f), Standard(f)) << f;
}

// Every kind of value, by random bit patterns, and prices as a shop writes them.
TEST(FloatTextTest, WritesWhatToCharsWritesForRandomValues) {
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random(20240601);
    int wrong = 0;
    // Stops early so a broken writer doesn't flood the log. The limit is checked only between
    // rounds of four comparisons, so up to 13 failures can be reported.
    for (int i = 0; i < 50000 && wrong < 10; ++i) {
        // Random bits spread the exponent evenly, reaching tiny, huge, subnormal and non-finite
        // values that a uniform range would hardly touch.
        const double d = std::bit_cast<double>(random());
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        // Whole cents from 0 to 999999, giving 0 to 9999.99.
        const double price = static_cast<double>(random() % 1000000) / 100.0;
        for (const auto& [mine, theirs] : {std::pair{PortableFloatText(d), Standard(d)},
                                           std::pair{PortableFloatText(f), Standard(f)},
                                           std::pair{PortableFloatText(price), Standard(price)},
                                           std::pair{PortableFloatText(static_cast<float>(price)),
                                                     Standard(static_cast<float>(price))}}) {
            if (mine == theirs) continue;
            ADD_FAILURE() << mine << " where to_chars writes " << theirs;
            ++wrong;
        }
    }
}

TEST(FloatTextTest, ReadsWhatFromCharsReads) {
    // Covers partial reads as well as refusals: 2.5x reads 2.5 and uses three characters, 1e reads
    // 1 and uses one, 0x10 reads just the 0, while a leading plus or space is refused.
    const char* texts[] = {"0",
                           "-0",
                           "1.5",
                           "19.99",
                           ".5",
                           "5.",
                           "1e5",
                           "1E-5",
                           "1e",
                           "1e+",
                           "2.5x",
                           "-inf",
                           "Infinity",
                           "nan",
                           "nan(1)",
                           "nan(",
                           "+1",
                           " 1",
                           "0x10",
                           "",
                           "-",
                           ".",
                           "1e400",
                           "1e-400",
                           "4.9e-324",
                           "abc",
                           "00012",
                           "1.2.3",
                           "3.4e38",
                           "1e39",
                           "123456789012345678901234567890"};
    for (const char* text : texts) {
        const std::string_view view(text);
        double standard = 0;
        const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), standard);
        size_t used = 0;
        const std::optional<double> mine = PortableReadDouble(view, &used);
        // Malformed text such as abc and out-of-range text such as 1e400 both count as no value.
        // The assertion ends the test on disagreement, so past the next line both readers have
        // succeeded.
        ASSERT_EQ(mine.has_value(), ec == std::errc{}) << '"' << text << '"';
        if (!mine) continue;
        EXPECT_EQ(used, static_cast<size_t>(end - view.data())) << text;
        // NaN is unequal even to itself, so it needs a check of its own.
        if (std::isnan(standard))
            EXPECT_TRUE(std::isnan(*mine)) << text;
        else
            EXPECT_EQ(*mine, standard) << text;

        // Parsed afresh as float, not narrowed from the double, since the ranges differ: 1e39 is a
        // valid double but overflows a float.
        float standardF = 0;
        const auto [endF, ecF] = std::from_chars(view.data(), view.data() + view.size(), standardF);
        const std::optional<float> mineF = PortableReadFloat(view, &used);
        ASSERT_EQ(mineF.has_value(), ecF == std::errc{}) << '"' << text << '"' << " as float";
        if (mineF && !std::isnan(standardF)) {
            EXPECT_EQ(*mineF, standardF) << text;
        }
    }
}

}  // namespace
}  // namespace tf
