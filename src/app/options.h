#pragma once
// Command-line options of the tenfold program.
#include <cstdint>
#include <optional>
#include <string>

namespace tf {

struct Options {
    bool headless = false;
    std::string script;   // "-" reads standard input
    std::string dataDir;  // empty: the user's data folder
    std::string assetsDir;
    std::string configFile;
    int width = 540, height = 960;
    std::optional<uint32_t> seed;
    std::optional<int64_t> nowLocalMillis;
    std::string logFile;
    bool help = false;
};

// Parses argv; nullopt with a message in `error` when an option is wrong.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace tf
