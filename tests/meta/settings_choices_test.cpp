// The home scene's choices that outlive a run: the language of every text and whether blocks
// carry their colour's mark.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/block_color_define.h"
#include "data/block_symbols.h"
#include "data/game_manager.h"
#include "meta/home_control.h"
#include "platform/key_value_store.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "support/map_steps.h"
#include "support/panel_language.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::DataFolder;
using testing::TestWorld;

// A label's text under the home scene's language chooser, shown or not.
std::string LabelText(const std::string& path) {
    // Each lookup that fails returns a bracketed message naming the path instead of dereferencing
    // null, so a failed comparison prints what was missing. With no home scene or no popup, the
    // lookup ends in the same "<no ...>" text as an unknown path.
    GameObject* popup = HomeControl::instance ? HomeControl::instance->languagePopup : nullptr;
    GameObject* o = popup ? popup->Find(path) : nullptr;
    if (!o) return "<no " + path + ">";
    auto* text = o->GetComponent<Text>();
    return text ? text->text : "<no text on " + path + ">";
}

constexpr const char* kLanguageTitle = "panel/header/tTitle";

TEST(Language, AChoiceChangesTheOpenLabelsAtOnceAndIsKeptAcrossARestart) {
    // The folder is declared outside the inner block so that it outlives both worlds. The first
    // world is destroyed at the closing brace before the second one opens, so the second can know
    // the choice only from what was kept in the folder.
    DataFolder folder;
    {
        TestWorld w(folder.path, {});
        testing::ReachHome(w);
        EXPECT_EQ(GameManager::dataSave.language, "en");
        EXPECT_EQ(LabelText(kLanguageTitle), "Language");
        w.Tap("bLanguage");
        w.Frames(2);
        // This has to be an ASSERT: the lines below dereference the tick's object without a null
        // check.
        ASSERT_TRUE(w.Find("languagePopup/panel/Lang_en/current"));
        // The language in use wears the tick.
        GameObject* popup = HomeControl::instance->languagePopup;
        EXPECT_TRUE(popup->Find("panel/Lang_en/current")->activeSelf());
        EXPECT_FALSE(popup->Find("panel/Lang_ja/current")->activeSelf());
        w.Tap("Lang_ja");
        w.Frames(2);
        EXPECT_EQ(GameManager::dataSave.language, "ja");
        // Choosing a language hides the popup but does not destroy it, which is why the pointer
        // taken before the tap can still be used here.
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
    // The chooser was not opened in this run, so its title must have been given the stored
    // language without any change event from a tap.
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
    // A label from the first visit that still listened would be called during these frames, after
    // its object had gone with the old scene.
    w.Frames(2);
    EXPECT_EQ(GameManager::dataSave.language, "de");
    EXPECT_EQ(LabelText(kLanguageTitle), "Sprache");
}

TEST(Language, AnUnknownCodeOrTheLanguageInUseChangesNothing) {
    TestWorld w;
    testing::ReachHome(w);
    int raised = 0;
    // The lambda holds a reference to a local counter while the event is static, so the
    // subscription has to be removed before the test returns.
    auto token = GameManager::onLanguageChanged.Subscribe([&raised] { ++raised; });
    // "EN" shows that codes are matched case-sensitively, and "en" is the language already in use.
    // All four must return false and raise no event.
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
    // The overlay goes in before the home scene is reached, so the game starts up with this small
    // table: German has "language" but lacks "notNow".
    w.Overlay("texts_ui.json", R"({"en": {"language": "Language", "notNow": "Not now"},
                                   "de": {"language": "Sprache"}})");
    testing::ReachHome(w);
    GameManager::SetLanguage("de");
    // Three outcomes in turn: the text exists in German, it is taken from English, or neither
    // language has it and the result is an empty string rather than an error.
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

// Every popup and panel on a player's way from the home screen into a level, as the driver's
// dump reads them: in English, Russian and Japanese each stop shows its panel, no label of it is
// blank, and the two translations read otherwise than English wherever a language has its own
// words (not in counts, prices and names).
TEST(Language, EveryPanelOnTheWayIntoALevelReadsInTheChosenLanguage) {
    struct Stop {
        const char* panel;
        std::vector<std::string> open, close;  // driver lines
        size_t labels;                         // at least; the pause popup shows only icons
        bool noLives = false;                  // the lives popup is what a spent life opens
    };
    const std::vector<Stop> stops = {
        {"quitPopup", {"key back", "frames 2"}, {"tap bNo", "frames 2"}, 3},
        {"moreHeartPopup",
         {"tap bPlay", "wait 2", "tap Level_1", "frames 2"},
         {"tap bClose", "frames 2"},
         3,
         true},
        {"targetPopup", {"level 1", "wait 2"}, {"tap targetPopup", "frames 2"}, 1},
        {"tutorialPopup", {"wait 1"}, {}, 1},
        {"pausePopup", {"tap bPause", "frames 2"}, {"tap bPlay", "frames 2"}, 0},
        {"boosterPopup", {"tap bBooster", "frames 2"}, {"tap bClose", "frames 2"}, 4},
        {"moreCoinPopup", {"tap bMoreCoin", "frames 2"}, {"tap bClose", "frames 2"}, 9},
    };
    // What each stop shows, by language.
    std::map<std::string, std::vector<testing::PanelLabels>> seen;
    for (const char* language : {"en", "ru", "ja"}) {
        SCOPED_TRACE(language);
        TestWorld w;
        testing::ReachHome(w);
        if (std::string(language) != "en") {
            ASSERT_TRUE(GameManager::SetLanguage(language));
        }
        for (const Stop& stop : stops) {
            SCOPED_TRACE(stop.panel);
            if (stop.noLives) GameManager::dataSave.heart = 0;
            for (const std::string& line : stop.open) ASSERT_TRUE(w.RunScriptLine(line));
            const testing::PanelLabels shown = testing::ShownPanelLabels(w.engine());
            ASSERT_TRUE(shown.contains(stop.panel));
            EXPECT_GE(shown.at(stop.panel).size(), stop.labels);
            for (const auto& [panel, labels] : shown)
                for (const auto& [key, text] : labels)
                    EXPECT_NE(text.find_first_not_of(' '), std::string::npos)
                        << panel << " " << key;
            seen[language].push_back(shown);
            for (const std::string& line : stop.close) ASSERT_TRUE(w.RunScriptLine(line));
            if (stop.noLives) GameManager::dataSave.heart = 5;
        }
    }
    // Labels of one name (every button's "label") go by the shortest path that is theirs alone;
    // the hidden ones are not there.
    const std::map<std::string, std::string> quit = {
        {"tQuestion", "Quit the game?"}, {"bYes/label", "Yes"}, {"bNo/label", "No"}};
    EXPECT_EQ(seen["en"].front().at("quitPopup"), quit);
    for (const char* language : {"ru", "ja"})
        for (size_t k = 0; k < stops.size(); ++k) {
            const testing::PanelLabels& english = seen["en"].at(k);
            const testing::PanelLabels& shown = seen[language].at(k);
            ASSERT_EQ(shown.size(), english.size()) << language << " " << stops[k].panel;
            for (const auto& [panel, labels] : shown) {
                ASSERT_TRUE(english.contains(panel)) << language << " " << panel;
                const auto& en = english.at(panel);
                EXPECT_EQ(labels.size(), en.size()) << language << " " << panel;
                for (const auto& [key, text] : labels) {
                    const auto same = en.find(key);
                    ASSERT_NE(same, en.end()) << language << " " << panel << " " << key;
                    if (!testing::SameInEveryLanguage(text)) {
                        EXPECT_NE(text, same->second) << language << " " << panel << " " << key;
                    }
                }
            }
        }
}

// The colour of each block under the symbol switch, read from the board's colour table.
TEST(BlockSymbols, TheHomeSwitchIsStoredUnderItsOwnKeyAndTheNextBoardFollowsIt) {
    DataFolder folder;
    {
        TestWorld w(folder.path, {});
        testing::ReachHome(w);
        // In a fresh folder with nothing chosen yet the marks are on, so the single tap below
        // switches them off.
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
    // With the switch off, each colour from 1 to 7 must give its plain sprite, for example
    // "block_3_plain" for colour 3.
    for (int c = 1; c <= 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(table->GetBlockSpriteByColor(c),
                  again.engine().sprites().Get("block_" + std::to_string(c) + "_plain"));
    }
}

}  // namespace
}  // namespace tf
