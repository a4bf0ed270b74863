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
    // The unnamed stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(file) << R"({"supportEmail": "help@example.org", "allowCleartext": true,
        "isOpenMessageEncrypt": false, "textSwitch": "true", "port": 8080, "nested": {"a": 1},
        "yes": "yes", "one": 1})";
    Settings settings;
    std::string problem;
    ASSERT_TRUE(settings.Load(file.string(), problem)) << problem;
    EXPECT_EQ(settings.Get("supportEmail"), "help@example.org");
    EXPECT_EQ(settings.Get("port"), "8080");
    // An object is not kept as text, so Get hands back the caller's fallback.
    EXPECT_EQ(settings.Get("nested", "none"), "none");
    // Each fallback here is the opposite of the value in the file, so a pass can only come from
    // what was loaded.
    EXPECT_TRUE(settings.GetBool("allowCleartext", false));
    EXPECT_FALSE(settings.GetBool("isOpenMessageEncrypt", true));
    EXPECT_TRUE(settings.GetBool("textSwitch", false));
    // Asked with both fallbacks, because a GetBool that answered a fixed false would pass the
    // first check alone. The number 1 is no more a switch than the text "yes".
    for (const char* notASwitch : {"yes", "one", "nested", "absent"}) {
        EXPECT_FALSE(settings.GetBool(notASwitch, false)) << notASwitch;
        EXPECT_TRUE(settings.GetBool(notASwitch, true)) << notASwitch;
    }
    std::filesystem::remove_all(folder);
}

// A key the caller names must hold a value of its kind: anything else refuses the whole file
// with one line naming the key (never its value, which may be a secret).
TEST(Settings, AKnownKeyOfTheWrongKindRefusesTheFileWithOneLineNamingIt) {
    const std::filesystem::path folder = testing::MakeTempFolder("settings-kinds");
    const std::filesystem::path file = folder / "settings.json";
    const SettingKinds kinds = {{"isPayCenter", SettingKind::Switch},
                                {"authKey", SettingKind::Text},
                                {"buildCode", SettingKind::TextOrWhole}};
    // The refused rows sit just past what a kind allows: "false" is a switch but "True" is not,
    // and 107 is whole but 1.5 is not. A key absent from kinds, such as "other", may hold
    // anything, even a list.
    const struct {
        const char* text;
        const char* key;  // null: the file is taken
    } cases[] = {
        {R"({"isPayCenter": true, "authKey": "k", "buildCode": "100"})", nullptr},
        {R"({"isPayCenter": "false", "buildCode": 107, "other": [1]})", nullptr},
        {R"({"isPayCenter": []})", "isPayCenter"},
        {R"({"isPayCenter": {}})", "isPayCenter"},
        {R"({"isPayCenter": null})", "isPayCenter"},
        {R"({"isPayCenter": 1})", "isPayCenter"},
        {R"({"isPayCenter": "yes"})", "isPayCenter"},
        {R"({"isPayCenter": "True"})", "isPayCenter"},
        {R"({"authKey": 123456789})", "authKey"},
        {R"({"authKey": true})", "authKey"},
        {R"({"authKey": ["s3cr3t-in-a-list"]})", "authKey"},
        {R"({"buildCode": 1.5})", "buildCode"},
        {R"({"buildCode": false})", "buildCode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Opening the stream truncates the file, so nothing of the previous case remains.
        std::ofstream(file) << c.text;
        Settings settings;
        // A marker set before loading: if a refused Load had cleared or partly filled the
        // settings, the last check of this loop would see it change.
        settings.Set("isPayCenter", "before");
        std::string problem;
        const bool taken = settings.Load(file.string(), problem, kinds);
        EXPECT_EQ(taken, c.key == nullptr) << problem;
        if (c.key) {
            EXPECT_NE(problem.find(std::string("\"") + c.key + "\""), std::string::npos) << problem;
            EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line";
            // Fragments of the refused values above; finding one in the problem text means the
            // message leaked it.
            for (const char* value : {"123456789", "s3cr3t", "yes"})
                EXPECT_EQ(problem.find(value), std::string::npos) << "the value is shown";
            EXPECT_EQ(settings.Get("isPayCenter"), "before") << "nothing of the file is kept";
        }
    }
    Settings kept;
    std::string problem;
    std::ofstream(file) << R"({"isPayCenter": "false", "buildCode": 107})";
    ASSERT_TRUE(kept.Load(file.string(), problem, kinds)) << problem;
    // The fallback is true, so false must come from the text "false" in the file.
    EXPECT_FALSE(kept.GetBool("isPayCenter", true));
    EXPECT_EQ(kept.Get("buildCode"), "107");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tf
