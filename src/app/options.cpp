/*
 * Turns the command line into an Options value or a single error message. Arguments are read left
 * to right, an option with a value consumes the word after it, and the first bad one ends the
 * parsing. The rule that ties two options together is checked after the loop, so their order does
 * not matter.
 */
#include "app/options.h"

#include <limits>
#include <string_view>

#include "platform/numbers.h"
#include "platform/wall_clock.h"

namespace tf {

const char* UsageText() {
    return "usage: tenfold [options]\n"
           "  --headless            run without a window (with --script)\n"
           "  --script FILE         play an automation script (- for standard input) and exit\n"
           "  --data-dir DIR        where the progress (prefs.db) is kept\n"
           "  --assets DIR          the assets folder\n"
           "  --config FILE         the settings file\n"
           "  --size WxH            screen size in pixels (default 540x960)\n"
           "  --seed N              seed of the random generator\n"
           "  --now YYYY-MM-DDTHH:MM:SS   the local wall clock at start\n"
           "  --log FILE            write every engine log line to FILE\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Moves i past the word it takes, so the loop does not read that word as an option. The
        // next word is taken whatever it looks like: `--log --headless` names the log file
        // "--headless" and leaves headless off.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            // An empty folder or file name would quietly mean "none given": for --data-dir,
            // the player's real progress.
            if (argv[i + 1][0] == '\0') {
                error = std::string(arg) + " needs a value, not an empty one";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--script" || arg == "--data-dir" || arg == "--assets" ||
                   arg == "--config" || arg == "--log" || arg == "--size" || arg == "--seed" ||
                   arg == "--now") {
            // A repeated option overwrites what the earlier one stored, so the last one wins.
            auto v = value();
            if (!v) return std::nullopt;
            if (arg == "--script") o.script = *v;
            if (arg == "--data-dir") o.dataDir = *v;
            if (arg == "--assets") o.assetsDir = *v;
            if (arg == "--config") o.configFile = *v;
            if (arg == "--log") o.logFile = *v;
            if (arg == "--size") {
                const size_t x = v->find('x');
                // "540x960" has its x at index 3, which gives "540" and "960". Without an x, find
                // returns npos and substr(0, npos) is the entire text, so the width may still
                // parse; the missing height is then what rejects the value.
                const auto w = ParseNumber(std::string_view(*v).substr(0, x), 64, 8192);
                const auto h = x == std::string::npos
                                   ? std::nullopt
                                   : ParseNumber(std::string_view(*v).substr(x + 1), 64, 8192);
                if (!w || !h) {
                    error = "--size wants WxH from 64x64 to 8192x8192, e.g. 540x960";
                    return std::nullopt;
                }
                o.width = *w;
                o.height = *h;
            }
            if (arg == "--seed") {
                // The seed stays an optional, so `--seed 0` is a real seed and differs from giving
                // none.
                o.seed = ParseNumber<uint32_t>(*v, 0, std::numeric_limits<uint32_t>::max());
                if (!o.seed) {
                    error = "--seed wants a whole number from 0 to 4294967295";
                    return std::nullopt;
                }
            }
            if (arg == "--now") {
                o.nowLocalMillis = ParseLocalDateTime(*v);
                if (!o.nowLocalMillis) {
                    error = "--now wants YYYY-MM-DDTHH:MM:SS";
                    return std::nullopt;
                }
            }
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    if (o.headless && o.script.empty()) {
        error = "--headless needs --script FILE";
        return std::nullopt;
    }
    return o;
}

}  // namespace tf
