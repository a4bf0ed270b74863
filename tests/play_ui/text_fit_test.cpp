// Every label of every popup fits its box in every language, measured with the fonts the window
// draws with: a long translation shrinks rather than spilling over its plate or button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_manager.h"
#include "data/game_texts.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui.h"
#include "play_ui/tutorial_control.h"
#include "support/test_world.h"

namespace tf::testing {
namespace {

// The popups with labels, by the scene they open in (the pause popup has only icons).
const std::vector<std::string> kHomePopups = {"languagePopup", "ratePopup", "ratePopup2"};
const std::vector<std::string> kMapPopups = {"moreHeartPopup"};
const std::vector<std::string> kPlayPopups = {"targetPopup", "winPopup", "losePopup",
                                              "boosterPopup", "moreCoinPopup"};

GameObject* FindAny(Engine& engine, const std::string& name) {
    GameObject* found = nullptr;
    engine.ForEachObject([&](GameObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

// Shows POPUP a moment and checks each of its labels as drawn against its box.
void ExpectLabelsFit(TestWorld& w, const std::string& language, const std::string& popup) {
    SCOPED_TRACE(language + " " + popup);
    GameObject* root = FindAny(w.engine(), popup);
    ASSERT_NE(root, nullptr);
    root->SetActive(true);
    w.Step(0.5);  // past the pop-in
    int labels = 0;
    for (Text* t : root->GetComponentsInChildren<Text>()) {
        if (t->text.empty() || !t->enabled()) continue;
        const Rect box = t->gameObject()->GetComponent<RectTransform>()->screenRect;
        const Rect drawn = t->shownBounds();
        ++labels;
        EXPECT_TRUE(drawn.x >= -1 && drawn.y >= -1 && drawn.x + drawn.w <= box.w + 1 &&
                    drawn.y + drawn.h <= box.h + 1)
            << t->gameObject()->name() << " \"" << t->text << "\" needs " << drawn.w << "x"
            << drawn.h << " in " << box.w << "x" << box.h;
    }
    EXPECT_GT(labels, 0);
    root->SetActive(false);
    w.Frames(1);
}

TEST(TextFit, EveryLabelOfEveryPopupFitsItsBoxInEveryLanguage) {
    WorldOptions options;
    options.makeRenderer = [](const TextResources& resources) {
        return SdlRenderer::CreateOffscreen(540, 960, resources);
    };
    TestWorld w(options);
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    for (const LanguageName& language : kLanguageNames) {
        GameManager::SetLanguage(language.code);
        w.engine().LoadScene("scn_home");
        w.Frames(2);
        for (const std::string& popup : kHomePopups) ExpectLabelsFit(w, language.code, popup);
        w.engine().LoadScene("scn_selectLevel");
        w.Frames(2);
        for (const std::string& popup : kMapPopups) ExpectLabelsFit(w, language.code, popup);
        w.engine().LoadScene("scn_home");
        w.Frames(2);
        ASSERT_TRUE(w.StartLevel(1));
        for (const std::string& popup : kPlayPopups) ExpectLabelsFit(w, language.code, popup);
        // Every tutorial line, its goal icon inline.
        const GameTextElement& texts = GameManager::Texts();
        for (const std::string* line :
             {&texts.tutorial_score, &texts.tutorial_boosters, &texts.tutorial_color,
              &texts.tutorial_dirt, &texts.tutorial_double, &texts.tutorial_combo,
              &texts.tutorial_fruit, &texts.tutorial_ice}) {
            if (line->empty()) continue;
            std::string shown = *line;
            if (size_t at = shown.find("{ICON}"); at != std::string::npos)
                shown.replace(at, 6, "<sprite name=iconScore>");
            TutorialControl::instance->ShowTutorial(shown);
            SCOPED_TRACE(shown);
            ExpectLabelsFit(w, language.code, "tutorialPopup");
        }
    }
}

// The coin count of the map and of a level's top bar, at the most a player can hold in practice,
// shows every digit inside its box and clear of the coin shop's plus over the pill's end.
TEST(TextFit, ASevenDigitCoinCountShowsWholeBesideThePlus) {
    WorldOptions options;
    options.makeRenderer = [](const TextResources& resources) {
        return SdlRenderer::CreateOffscreen(540, 960, resources);
    };
    TestWorld w(options);
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    GameManager::dataSave.coin = 9999999;
    auto expectWhole = [&](const std::string& where) {
        SCOPED_TRACE(where);
        GameObject* pill = FindAny(w.engine(), "coinPill");
        GameObject* plus = FindAny(w.engine(), "bMoreCoin");
        ASSERT_NE(pill, nullptr);
        ASSERT_NE(plus, nullptr);
        Text* label = pill->Find("tCoin")->GetComponent<Text>();
        const std::string shown = label->text;
        EXPECT_EQ(shown, GameManager::FormatCount(9999999));
        // The height a short count is drawn at, unshrunk.
        label->text = "50";
        w.Frames(1);
        const float fullHeight = label->shownBounds().h;
        label->text = shown;
        w.Frames(1);
        const Rect box = label->gameObject()->GetComponent<RectTransform>()->screenRect;
        const Rect drawn = label->shownBounds();
        const Rect plusBox = plus->GetComponent<RectTransform>()->screenRect;
        EXPECT_GE(drawn.x, -1);
        EXPECT_LE(drawn.x + drawn.w, box.w + 1) << "\"" << label->text << "\" needs " << drawn.w;
        EXPECT_LE(box.x + drawn.x + drawn.w, plusBox.x) << "a digit under the plus";
        // Shrunk to fit, but still a number one reads.
        EXPECT_GE(drawn.h, fullHeight * 0.5f) << "drawn at " << drawn.h / fullHeight;
    };
    for (const char* language : {"en", "ru"})
        for (const Vec2 screen : {Vec2{540, 960}, Vec2{320, 480}}) {
            const std::string where = std::string(language) + " " + std::to_string(int(screen.x)) +
                                      "x" + std::to_string(int(screen.y));
            GameManager::SetLanguage(language);
            w.engine().setScreenSize(screen);
            w.engine().LoadScene("scn_selectLevel");
            w.Frames(2);
            expectWhole(where + " map");
            w.engine().LoadScene("scn_home");
            w.Frames(2);
            GameManager::dataSave.heart = 5;
            ASSERT_TRUE(w.StartLevel(1));
            w.Frames(2);
            expectWhole(where + " top bar");
        }
}

}  // namespace
}  // namespace tf::testing
