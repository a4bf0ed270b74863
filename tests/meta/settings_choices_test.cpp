// The home scene's choices that outlive a run: the language of every text and whether blocks
// carry their colour's mark.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "board/block_color_define.h"
#include "data/block_symbols.h"
#include "data/game_manager.h"
#include "meta/home_control.h"
#include "platform/key_value_store.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "support/map_steps.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::DataFolder;
using testing::TestWorld;

// A label's text under the home scene's language chooser, shown or not.
std::string LabelText(const std::string& path) {
    GameObject* popup = HomeControl::instance ? HomeControl::instance->languagePopup : nullptr;
    GameObject* o = popup ? popup->Find(path) : nullptr;
    if (!o) return "<no " + path + ">";
    auto* text = o->GetComponent<Text>();
    return text ? text->text : "<no text on " + path + ">";
}

constexpr const char* kLanguageTitle = "panel/header/tTitle";

TEST(Language, AChoiceChangesTheOpenLabelsAtOnceAndIsKeptAcrossARestart) {
    DataFolder folder;
    {
        TestWorld w(folder.path, {});
        testing::ReachHome(w);
        EXPECT_EQ(GameManager::dataSave.language, "en");
        EXPECT_EQ(LabelText(kLanguageTitle), "Language");
        w.Tap("bLanguage");
        w.Frames(2);
        ASSERT_TRUE(w.Find("languagePopup/panel/Lang_en/current"));
        // The language in use wears the tick.
        GameObject* popup = HomeControl::instance->languagePopup;
        EXPECT_TRUE(popup->Find("panel/Lang_en/current")->activeSelf());
        EXPECT_FALSE(popup->Find("panel/Lang_ja/current")->activeSelf());
        w.Tap("Lang_ja");
        w.Frames(2);
        EXPECT_EQ(GameManager::dataSave.language, "ja");
        EXPECT_FALSE(popup->activeSelf());
        // The title was built in English and is still there (hidden): it follows at once.
        EXPECT_EQ(LabelText(kLanguageTitle), "言語");
        GameObject* rating = HomeControl::instance->ratePopup;
        EXPECT_EQ(rating->Find("panel/bRate/label")->GetComponent<Text>()->text, "評価する");
        EXPECT_EQ(
            rating->Find("panel/tgNeverShowAgain/tNeverShowAgain")->GetComponent<Text>()->text,
            "今後は表示しない");
    }
    TestWorld again(folder.path, {});
    testing::ReachHome(again);
    EXPECT_EQ(GameManager::dataSave.language, "ja");
    EXPECT_EQ(LabelText(kLanguageTitle), "言語");
}

TEST(Language, AChoiceAfterTheHomeSceneWasLeftAndEnteredAgainReachesOnlyLiveLabels) {
    TestWorld w;
    testing::ReachHome(w);
    // The home scene's hidden popups end with it; their labels must stop listening.
    w.engine().LoadScene("scn_selectLevel");
    w.Frames(2);
    w.engine().LoadScene("scn_home");
    w.Frames(2);
    w.Tap("bLanguage");
    w.Frames(2);
    w.Tap("Lang_de");
    w.Frames(2);
    EXPECT_EQ(GameManager::dataSave.language, "de");
    EXPECT_EQ(LabelText(kLanguageTitle), "Sprache");
}

TEST(Language, AnUnknownCodeOrTheLanguageInUseChangesNothing) {
    TestWorld w;
    testing::ReachHome(w);
    int raised = 0;
    auto token = GameManager::onLanguageChanged.Subscribe([&raised] { ++raised; });
    for (const char* code : {"xx", "", "EN", "en"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(GameManager::SetLanguage(code));
        EXPECT_EQ(GameManager::dataSave.language, "en");
    }
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(GameManager::SetLanguage("de"));
    EXPECT_EQ(raised, 1);
    GameManager::onLanguageChanged.Unsubscribe(token);
}

TEST(Language, OurOwnTextsFallBackToEnglishWhereALanguageLacksOne) {
    TestWorld w;
    w.Overlay("texts_ui.json", R"({"en": {"language": "Language", "notNow": "Not now"},
                                   "de": {"language": "Sprache"}})");
    testing::ReachHome(w);
    GameManager::SetLanguage("de");
    EXPECT_EQ(GameManager::UiText("language"), "Sprache");
    EXPECT_EQ(GameManager::UiText("notNow"), "Not now");
    EXPECT_EQ(GameManager::UiText("noSuchKey"), "");
}

TEST(Language, EveryTextOfOurOwnIsThereInEveryShippedLanguage) {
    TestWorld w;
    testing::ReachHome(w);
    for (const char* key :
         {"language", "rateTitle", "rateQuestion", "rateYes", "notNow", "neverShowAgain",
          "writeMail", "feedbackTitle", "feedbackLine", "buyFor", "thousandsSeparator",
          "groupingFrom", "noSpaceLeft", "noThanks"})
        for (const LanguageName& l : kLanguageNames) {
            SCOPED_TRACE(std::string(l.code) + " " + key);
            auto language = GameManager::uiTextsDic.find(l.code);
            ASSERT_NE(language, GameManager::uiTextsDic.end());
            auto text = language->second.find(key);
            ASSERT_NE(text, language->second.end());
            EXPECT_FALSE(text->second.empty());
        }
}

TEST(Language, AFirstRunStartsInTheDevicesLanguageWhenTheGameHasIt) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* language;
        const char* title;  // the language chooser's title
    };
    const Case cases[] = {
        {{{"LANG", "ru_RU.UTF-8"}}, "ru", "Язык"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt", "Idioma"},
        // Korean has no texts here: the game's default.
        {{{"LANG", "ko_KR.UTF-8"}}, "en", "Language"},
        {{}, "en", "Language"},
        // LC_ALL rules over LANG; LANGUAGE lists the wanted ones in order.
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, "de", "Sprache"},
        {{{"LANGUAGE", "ko:ja_JP"}, {"LANG", "en_US.UTF-8"}}, "ja", "言語"},
        // The plain C locale asks for no language, whatever LANGUAGE says.
        {{{"LANGUAGE", "ru"}, {"LANG", "C.UTF-8"}}, "en", "Language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TestWorld w({.environment = c.environment});
        testing::ReachHome(w);
        EXPECT_EQ(GameManager::dataSave.language, c.language);
        EXPECT_EQ(LabelText(kLanguageTitle), c.title);
        const auto stored = w.engine().store().GetString(GameManager::kSaveKey);
        ASSERT_TRUE(stored);
        EXPECT_NE(stored->find(std::string("\"language\":\"") + c.language + "\""),
                  std::string::npos)
            << "saved with the first record: " << *stored;
    }
}

TEST(Language, ALanguageOnceSavedIsKeptWhateverTheDeviceSaysLater) {
    DataFolder folder;
    {
        TestWorld w(folder.path, {.environment = {{"LANG", "ru_RU.UTF-8"}}});
        testing::ReachHome(w);
        EXPECT_EQ(GameManager::dataSave.language, "ru");
    }
    {
        TestWorld w(folder.path, {.environment = {{"LANG", "de_DE.UTF-8"}}});
        testing::ReachHome(w);
        EXPECT_EQ(GameManager::dataSave.language, "ru");
        // The player's own choice, made in the game, outlives a change of the device too.
        GameManager::SetLanguage("en");
    }
    TestWorld w(folder.path, {.environment = {{"LANG", "fr_FR.UTF-8"}}});
    testing::ReachHome(w);
    EXPECT_EQ(GameManager::dataSave.language, "en");
    EXPECT_EQ(LabelText(kLanguageTitle), "Language");
}

TEST(Language, EveryLanguageGroupsTheDigitsOfACountItsOwnWay) {
    TestWorld w;
    testing::ReachHome(w);
    const std::string nbsp = "\u00a0";
    struct Case {
        const char* language;
        std::string million, thousand;  // 1234567 and 1234
    };
    const Case cases[] = {
        {"en", "1,234,567", "1,234"},
        {"ru", "1" + nbsp + "234" + nbsp + "567", "1" + nbsp + "234"},
        {"de", "1.234.567", "1.234"},
        // Spanish and Polish leave a number of four digits whole.
        {"es", "1.234.567", "1234"},
        {"fr", "1" + nbsp + "234" + nbsp + "567", "1" + nbsp + "234"},
        {"it", "1.234.567", "1.234"},
        {"pt", "1.234.567", "1.234"},
        {"tr", "1.234.567", "1.234"},
        {"nl", "1.234.567", "1.234"},
        {"pl", "1" + nbsp + "234" + nbsp + "567", "1234"},
        {"ja", "1,234,567", "1,234"},
    };
    ASSERT_EQ(std::size(cases), std::size(kLanguageNames));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        GameManager::dataSave.language = c.language;
        EXPECT_EQ(GameManager::FormatCount(1234567), c.million);
        EXPECT_EQ(GameManager::FormatCount(1234), c.thousand);
        EXPECT_EQ(GameManager::FormatCount(999), "999");
        EXPECT_EQ(GameManager::FormatCount(0), "0");
    }
    // The digits alone, at the ends of the range.
    EXPECT_EQ(GroupDigits(12345, ","), "12,345");
    EXPECT_EQ(GroupDigits(12345, ".", 5), "12.345");
    EXPECT_EQ(GroupDigits(100000, ","), "100,000");
    EXPECT_EQ(GroupDigits(-1234567, ","), "-1,234,567");
    EXPECT_EQ(GroupDigits(-999, ","), "-999");
    EXPECT_EQ(GroupDigits(std::numeric_limits<long long>::min(), ","),
              "-9,223,372,036,854,775,808");
}

TEST(Language, ACountFallsBackToFourDigitGroupsWhenTheTextsSayNothingSound) {
    TestWorld w;
    w.Overlay("texts_ui.json", R"({"en": {"thousandsSeparator": ",", "groupingFrom": "4"},
                                   "de": {"thousandsSeparator": ".", "groupingFrom": "five"},
                                   "pl": {"groupingFrom": "-3"}})");
    testing::ReachHome(w);
    GameManager::dataSave.language = "de";
    EXPECT_EQ(GameManager::FormatCount(1234), "1.234");
    // No separator of its own: English's.
    GameManager::dataSave.language = "pl";
    EXPECT_EQ(GameManager::FormatCount(1234), "1,234");
}

// The colour of each block under the symbol switch, read from the board's colour table.
TEST(BlockSymbols, TheHomeSwitchIsStoredUnderItsOwnKeyAndTheNextBoardFollowsIt) {
    DataFolder folder;
    {
        TestWorld w(folder.path, {});
        testing::ReachHome(w);
        EXPECT_TRUE(BlockSymbols::On(w.engine().store()));
        w.Tap("bSymbols");
        w.Frames(2);
        EXPECT_EQ(w.engine().store().GetInt(BlockSymbols::kKey), 0);
        // The saved progress is not where this choice lives.
        EXPECT_EQ(w.engine().store().GetString(GameManager::kSaveKey)->find("ymbol"),
                  std::string::npos);
    }
    TestWorld again(folder.path, {});
    testing::ReachHome(again);
    ASSERT_TRUE(again.StartLevel(3));
    const BlockColorDefine* table = BlockColorDefine::instance.get();
    ASSERT_NE(table, nullptr);
    for (int c = 1; c <= 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(table->GetBlockSpriteByColor(c),
                  again.engine().sprites().Get("block_" + std::to_string(c) + "_plain"));
    }
}

}  // namespace
}  // namespace tf
