// tenfold-levelcheck: plays every level headless with the greedy and the random bot and
// writes report.json, report.md and curve.png.
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "levelcheck/checker.h"

namespace {

constexpr const char* kUsage =
    "usage: tenfold-levelcheck [--levels 1-99] [--runs 200] [--jobs N] [--engine rules|scenes] "
    "[--assets DIR] [--out DIR]\n";

// The whole text must be the number. "12x" stops from_chars at the x, so end falls short and
// nothing comes back; an empty text or one too large for int fails through ec.
std::optional<int> Number(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    tf::levelcheck::CheckOptions o;
    o.assets = {std::filesystem::path(TENFOLD_SOURCE_DIR) / "assets"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Every option except help takes a value, so this test comes before the name is looked at:
        // an unknown option at the very end is also reported as lacking its value.
        if (i + 1 >= argc) {
            std::cerr << "tenfold-levelcheck: " << arg << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "--levels") {
            // "3-7" splits into 3 and 7. "5" has no dash, so substr takes the whole text and b
            // copies a, giving levels 5 to 5. "-5" leaves an empty first part and is refused.
            const size_t dash = value.find('-');
            auto a = Number(std::string_view(value).substr(0, dash));
            auto b =
                dash == std::string::npos ? a : Number(std::string_view(value).substr(dash + 1));
            // a && b must stay first: the comparisons read both optionals.
            ok = a && b && *a >= 1 && *a <= *b && *b <= 999;
            if (ok) o.firstLevel = *a, o.lastLevel = *b;
        } else if (arg == "--runs") {
            auto n = Number(value);
            ok = n && *n >= 1;
            if (ok) o.runs = *n;
        } else if (arg == "--jobs") {
            auto n = Number(value);
            ok = n && *n >= 1 && *n <= 256;
            if (ok) o.jobs = *n;
        } else if (arg == "--engine") {
            ok = value == "rules" || value == "scenes";
            if (ok)
                o.engine = value == "rules" ? tf::levelcheck::EngineKind::Rules
                                            : tf::levelcheck::EngineKind::Scenes;
        } else if (arg == "--assets") {
            // Replaces the default folder instead of adding to it, so front() below is the folder
            // named here.
            o.assets = {value};
        } else if (arg == "--out") {
            o.out = value;
        } else {
            std::cerr << "tenfold-levelcheck: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
        if (!ok) {
            std::cerr << "tenfold-levelcheck: bad value for " << arg << ": " << value << "\n"
                      << kUsage;
            return 2;
        }
    }
    std::error_code ec;
    // With ec passed, a missing folder yields false and the message below, not an exception.
    if (!std::filesystem::is_regular_file(o.assets.front() / "BlockData.json", ec)) {
        std::cerr << "tenfold-levelcheck: no shape pool in " << o.assets.front() << "\n";
        return 2;
    }
    return tf::levelcheck::RunChecker(o);
}
