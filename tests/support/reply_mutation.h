#pragma once
// Damage done to a real reply for the mutation loops of the reply readers: bytes changed, cut
// or inserted, the text cut short, and values swapped for awkward JSON tokens (huge numbers,
// fractions in integer fields, deep nesting, bad surrogates, nulls).
#include <random>
#include <string>
#include <vector>

namespace tf::testing {

inline const std::vector<std::string>& MutationTokens() {
    static const std::vector<std::string> tokens = {
        "null",
        "1e400",
        "-1e308",
        "99999999999999999999",
        "3000000000",
        "-2147483649",
        "1.5",
        "\"x\"",
        "[",
        "{",
        "]",
        "}",
        ",",
        ":",
        "\"\\uD800\"",
        "\xff\xfe",
        std::string(80, '['),
        "true",
        "{}",
        "[]",
        "0",
        "-0",
        "\"\\u0000\"",
        "\"data\":null",
    };
    return tokens;
}

// TEXT with one to three random edits.
inline std::string Mutate(std::string text, std::mt19937& random) {
    const auto& tokens = MutationTokens();
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = random() % text.size();
        switch (random() % 5) {
            case 0:
                text[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            case 2:
                text.insert(at, tokens[random() % tokens.size()]);
                break;
            case 3:
                text.resize(at);
                break;
            default: {
                // A value swapped for another token: after a ':' up to the next ',' or '}'.
                const size_t colon = text.find(':', at);
                if (colon == std::string::npos) break;
                const size_t end = text.find_first_of(",}", colon);
                text.replace(colon + 1, end == std::string::npos ? 0 : end - colon - 1,
                             tokens[random() % tokens.size()]);
            }
        }
    }
    return text;
}

}  // namespace tf::testing
