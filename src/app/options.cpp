#include "app/options.h"

#include <charconv>
#include <string_view>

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
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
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
            auto v = value();
            if (!v) return std::nullopt;
            if (arg == "--script") o.script = *v;
            if (arg == "--data-dir") o.dataDir = *v;
            if (arg == "--assets") o.assetsDir = *v;
            if (arg == "--config") o.configFile = *v;
            if (arg == "--log") o.logFile = *v;
            if (arg == "--size") {
                const size_t x = v->find('x');
                int w = 0, h = 0;
                if (x == std::string::npos ||
                    std::from_chars(v->data(), v->data() + x, w).ec != std::errc{} ||
                    std::from_chars(v->data() + x + 1, v->data() + v->size(), h).ec !=
                        std::errc{} ||
                    w < 64 || h < 64 || w > 8192 || h > 8192) {
                    error = "--size wants WxH, e.g. 540x960";
                    return std::nullopt;
                }
                o.width = w;
                o.height = h;
            }
            if (arg == "--seed") {
                uint32_t seed = 0;
                auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
                if (ec != std::errc{} || p != v->data() + v->size()) {
                    error = "--seed wants a whole number";
                    return std::nullopt;
                }
                o.seed = seed;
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
