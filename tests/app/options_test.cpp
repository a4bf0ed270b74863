// Command-line options and script lines: a value that is not exactly what was asked for is
// refused with one line, never cut off, wrapped or taken for "none given".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/options.h"
#include "app/script_driver.h"
#include "support/test_world.h"

namespace tf {
namespace {

// Checks that options, settings and script lines with a bad value are refused with a message
// instead of being bent into something usable. Parse puts a program name in front of the
// arguments, since ParseOptions is given a C-style argv, and points that argv into its own copies
// of the strings, so the pointers hold only until it returns. The settings tests work on the file
// in the source tree, and the script test feeds its good and bad lines to one driver in a test
// world.
std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "tenfold");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(Options, ValuesThatAreNotExactlyANumberOrAreEmptyAreRefused) {
    // 63x960 is well formed, so it is refused for its size alone. 4294967296 is 2^32, one more
    // than a 32-bit unsigned seed can hold; the good case below takes 4294967295.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "540x960x3"}, {"--size", "540x960 "}, {"--size", "540"},
        {"--size", "x960"},      {"--size", "1e3x960"},  {"--size", "63x960"},
        {"--seed", "12a"},       {"--seed", "-1"},       {"--seed", "4294967296"},
        {"--seed", "+5"},        {"--data-dir", ""},     {"--assets", ""},
        {"--config", ""},        {"--log", ""},          {"--headless", "--script", ""},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.back());
        std::string error;
        EXPECT_FALSE(Parse(args, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
    std::string error;
    const auto good = Parse({"--size", "720x1280", "--seed", "4294967295"}, error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->width, 720);
    EXPECT_EQ(good->height, 1280);
    EXPECT_EQ(good->seed, 4294967295u);
}

TEST(Options, TheSettingsFileIsFoundApartFromTheAssetsFolder) {
    const std::string shipped =
        (std::filesystem::path(TENFOLD_SOURCE_DIR) / "config" / "settings.json").string();
    // The same options object is carried through the three checks, each adding one setting to the
    // last.
    Options o;
    EXPECT_EQ(FindSettingsFile(o), shipped);
    // Other content for the game: the operator's settings (the feedback mail) stay.
    o.assetsDir = testing::MakeTempFolder("other-assets").string();
    EXPECT_EQ(FindSettingsFile(o), shipped);
    o.configFile = "/somewhere/mine.json";
    EXPECT_EQ(FindSettingsFile(o), "/somewhere/mine.json") << "--config still wins";
    // Still reached when a check above fails, because EXPECT does not leave the test, so the
    // temporary folder goes either way.
    std::filesystem::remove_all(o.assetsDir);
}

// Every key of the shipped settings file is one the game knows the kind of, and fits it.
TEST(Options, TheShippedSettingsFitTheKindsTheGameReadsThemAs) {
    const std::string shipped =
        (std::filesystem::path(TENFOLD_SOURCE_DIR) / "config" / "settings.json").string();
    Settings settings;
    std::string problem;
    EXPECT_TRUE(settings.Load(shipped, problem, GameSettingKinds())) << problem;
    std::ifstream in(shipped);
    const nlohmann::json file = nlohmann::json::parse(in);
    // The file is read a second time as plain JSON so that each top-level key can be looked up in
    // the table and named if it has no kind.
    for (const auto& [key, value] : file.items())
        EXPECT_TRUE(GameSettingKinds().count(key)) << key << " has no kind";
}

TEST(ScriptLines, NumbersThatAreNotExactlyWhatACommandTakesAreRefused) {
    testing::TestWorld w;
    ScriptDriver driver(w.engine(), &w.clock());
    // Some lines miss by one: frames stops at 1000000, wait at 86400 and level at 100. Others,
    // such as 0x10, inf and nan, are forms that the C library's number parsing would accept.
    const char* bad[] = {
        "frames 1.9",     "frames 5 extra",   "frames -1",
        "frames 0x10",    "frames 1000001",   "wait 0x10",
        "wait 86401",     "wait inf",         "wait nan",
        "wait -1",        "wait 1 2",         "clock +-5",
        "clock 5",        "clock ++5",        "clock +inf",
        "clock +5s",      "level 1.5",        "level 2147483647",
        "level 0",        "level 101",        "level 3 4",
        "down 1e300 10",  "move 10 nan",      "down 5",
        "drag_shape 0 4", "drag_shape 0 4 x", "drag_shape 0 4 4 4",
        "tap a b",        "key back twice",   "quit now",
        "up 5",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        std::string error;
        EXPECT_FALSE(driver.Execute(line, error));
        EXPECT_FALSE(error.empty());
    }
    // Seconds may have a fraction or an exponent, so 1e-1 is taken as a number here while hex is
    // not.
    for (const char* line : {"frames 2", "wait 0.5", "wait 1e-1", "clock +5", "clock +0.25"}) {
        SCOPED_TRACE(line);
        std::string error;
        EXPECT_TRUE(driver.Execute(line, error)) << error;
    }
}

}  // namespace
}  // namespace tf
