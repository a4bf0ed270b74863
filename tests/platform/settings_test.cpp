// The operator's settings file: texts, switches and numbers are kept; a switch reads only as
// a real true or false.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_world.h"

namespace tf {
namespace {

TEST(Settings, KeepsTextsSwitchesAndNumbersAndReadsSwitchesStrictly) {
    const std::filesystem::path folder = testing::MakeTempFolder("settings");
    const std::filesystem::path file = folder / "settings.json";
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it.
    std::ofstream(file) << R"({"supportEmail": "help@example.org", "allowCleartext": true,
        "isOpenMessageEncrypt": false, "textSwitch": "true", "port": 8080, "nested": {"a": 1},
        "yes": "yes", "one": 1})";
    Settings settings;
    std::string problem;
    ASSERT_TRUE(settings.Load(file.string(), problem)) << problem;
    EXPECT_EQ(settings.Get("supportEmail"), "help@example.org");
    // Numbers come back as text. The nested object is not kept, so asking for it gives the
    // fallback.
    EXPECT_EQ(settings.Get("port"), "8080");
    EXPECT_EQ(settings.Get("nested", "none"), "none");
    EXPECT_TRUE(settings.GetBool("allowCleartext", false));
    EXPECT_FALSE(settings.GetBool("isOpenMessageEncrypt", true));
    // The text "true" counts as a switch, just as the bare value does.
    EXPECT_TRUE(settings.GetBool("textSwitch", false));
    // Each key is read with both fallbacks, because one alone could not tell a returned fallback
    // from a fixed answer. The number 1 is not a switch either.
    for (const char* notASwitch : {"yes", "one", "nested", "absent"}) {
        EXPECT_FALSE(settings.GetBool(notASwitch, false)) << notASwitch;
        EXPECT_TRUE(settings.GetBool(notASwitch, true)) << notASwitch;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tf
