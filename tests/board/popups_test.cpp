// The popups around the board: the goal popup, the win popup's stars and stored result, its
// way on past the last level, and the pause popup's stopped clock.
#include <cmath>

#include "board/block_color_define.h"
#include "board_world.h"
#include "meta/load_scene_fading.h"
#include "play_ui/result_popups.h"

namespace tf::testing {
namespace {

// Pure check of WinPopupControl::StarsFor, with no board: the first argument is the level's moves,
// the second the moves left at the win.
TEST(WinPopup, StarsByMovesLeftOutOfTheLevelsMoves) {
    struct Case {
        int moves, left, stars;
    };
    // The cases sit on both sides of each step: of 20 moves, 5 left still gives one star and 6
    // gives two, 11 gives two and 12 gives three. A level of only 2 moves gives three stars even
    // with none left.
    for (const Case& c : {Case{20, 0, 1}, Case{20, 5, 1}, Case{20, 6, 2}, Case{20, 11, 2},
                          Case{20, 12, 3}, Case{20, 20, 3}, Case{2, 0, 3}})
        EXPECT_EQ(WinPopupControl::StarsFor(c.moves, c.left), c.stars)
            << c.left << " of " << c.moves;
}

TEST(WinPopup, CountUpsRoundHalvesToEven) {
    struct Case {
        double v;
        int rounded;
    };
    // Ties go to the even neighbour, so 0.5 and 2.5 go down to 0 and 2 while 1.5 and 3.5 go up to
    // 2 and 4. 2.6 is no tie and simply goes to the nearest.
    for (const Case& c :
         {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{2.6, 3}, Case{3.5, 4}, Case{-0.5, 0}})
        EXPECT_EQ(RoundHalfEven(c.v), c.rounded) << c.v;
}

// Wins with a single square, then compares what the popup shows with what the save holds. Stars,
// best score and highest level may only rise, and the life given back must not push the count over
// five.
TEST(WinPopup, StoresTheResultWithoutLoweringIt) {
    struct Case {
        std::string name;
        int movesLeft;
        StageModule stored;
        int levelMax;
        bool refilledDuringPlay;
        int shownStars, stars, bestScore, hearts, newLevelMax;
    };
    // The second case wins with one star and a score of 2 against a record of 3 stars and 100, so
    // the record must stay as it was. Its level is below levelMax 3, so nothing new is unlocked
    // either.
    const std::vector<Case> cases = {
        {"first win of the highest level", 12, {}, 1, false, 3, 3, 2, 5, 2},
        {"worse replay of an older level", 5, {1, 0, 100, 3}, 3, true, 1, 3, 100, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        w.PlayWithSave(MakeLevel(20, TGT_SCORE, 1), {kSquare}, [&](DataSaveModule& save) {
            save.stagesList[1] = c.stored;
            save.levelMax = c.levelMax;
        });
        GameplayControl* game = w.Game();
        EXPECT_EQ(GameManager::dataSave.heart, 4);
        // Set after the start has already spent a life (5 to 4), so the life given back on winning
        // meets a full count and must leave it at 5, not 6.
        if (c.refilledDuringPlay) GameManager::dataSave.heart = 5;
        // Must come before the winning placement, because the win copies the moves left into
        // moveCountRemain, which decides the stars.
        game->setMoveCount(c.movesLeft);

        // The first point reaches the goal.
        w.Place(0, 5, 5);
        ASSERT_TRUE(game->isWin);
        EXPECT_EQ(game->moveCountRemain, c.movesLeft);
        w.Step(3.05);
        ASSERT_TRUE(w.Shown("winPopup"));
        // bNext is still hidden when the popup opens and appears within the next two seconds.
        EXPECT_FALSE(w.Shown("winPopup/panel/bNext"));
        w.Step(2);
        EXPECT_TRUE(w.Shown("winPopup/panel/bNext"));
        EXPECT_EQ(game->winPopup->GetComponent<WinPopupControl>()->tScore->text, "2");
        // The popup shows this game's stars; the record keeps the best.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(w.Shown("winPopup/panel/star" + std::to_string(k)), k < c.shownStars);

        const Json stored = w.Stored();
        EXPECT_EQ(stored["stagesList"][1]["stars"], c.stars);
        EXPECT_EQ(stored["stagesList"][1]["bestScore"], c.bestScore);
        EXPECT_EQ(stored["heart"], c.hearts);
        EXPECT_EQ(stored["levelMax"], c.newLevelMax);
    }
}

TEST(WinPopup, AScoreCountUpLogsItsLineOnceNotEveryFrame) {
    // 500 points count up over some 66 frames; a game won on 0 points has nothing to count.
    for (int score : {500, 0}) {
        SCOPED_TRACE(score);
        BoardWorld w;
        w.Play(MakeLevel(20, TGT_SCORE, 1), {kSquare});
        GameplayControl* game = w.Game();
        w.Place(0, 5, 5);
        ASSERT_TRUE(game->isWin);
        game->setScore(score);
        w.Step(6);
        ASSERT_EQ(game->winPopup->GetComponent<WinPopupControl>()->tScore->text,
                  score ? std::to_string(score) : "0");
        const auto& lines = w.log().lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const CaptureSink::Line& l) { return l.text == "tang score"; }),
                  score ? 1 : 0);
    }
}

TEST(WinPopup, LeavingDuringTheCountUpStillStoresTheResult) {
    // The map and replay buttons show before the score has counted up; a player who takes
    // one at once (or the back key, which is the map button) must not lose the level's unlock,
    // stars, best score or the life back.
    for (const std::string button : {"bMenu", "bReplay", "back"}) {
        SCOPED_TRACE(button);
        BoardWorld w;
        w.Play(MakeLevel(20, TGT_SCORE, 1), {kSquare});
        // A Ref: the board left behind is gone, whatever address a new one takes.
        const Ref<GameplayControl> game = w.Game();
        game->setMoveCount(12);
        w.Place(0, 5, 5);
        ASSERT_TRUE(game->isWin);
        game->setScore(500);
        w.Step(3.05);
        ASSERT_TRUE(w.Shown("winPopup"));
        if (button == "back") {
            // Before the map button shows, back has nowhere to go.
            w.engine().input().PushBack();
            w.Frames(1);
            ASSERT_FALSE(LoadSceneFading::Busy());
            w.Step(0.55);
            ASSERT_TRUE(w.Shown("winPopup/panel/bMenu"));
            w.engine().input().PushBack();
        } else {
            w.Step(0.55);
            ASSERT_TRUE(w.Shown("winPopup/panel/" + button));
            w.Tap("winPopup/panel/" + button);
        }
        w.Step(1.5);
        ASSERT_FALSE(game);

        const Json stored = w.Stored();
        EXPECT_EQ(stored["stagesList"][1]["stars"], 3);
        EXPECT_EQ(stored["stagesList"][1]["bestScore"], 500);
        EXPECT_EQ(stored["levelMax"], 2);
        // The life given back, then (on a replay) the next game's life spent.
        EXPECT_EQ(stored["heart"], button == "bReplay" ? 4 : 5);
        if (button == "back") {
            EXPECT_EQ(w.engine().activeSceneName(), "scn_selectLevel");
        }
    }
}

TEST(WinPopup, NextPlaysTheFollowingLevelButNotPastTheLast) {
    struct Case {
        int level;
        bool plays;
    };
    for (const Case& c : {Case{1, true}, Case{99, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        BoardWorld w;
        w.Overlay("LevelMap/Level_" + std::to_string(c.level + 1) + ".json",
                  MakeLevel(20, TGT_SCORE, 50).dump());
        w.Play(MakeLevel(20, TGT_SCORE, 1), {kSquare}, true, c.level);
        w.Place(0, 5, 5);
        w.Step(5);
        ASSERT_TRUE(w.Shown("winPopup/panel/bNext"));
        // A new board, not the old one at a reused address: the old one is gone.
        const Ref<GameplayControl> before = w.Game();
        w.Tap("winPopup/panel/bNext");
        w.Step(1.5);
        EXPECT_EQ(GameManager::currentLevel, c.plays ? c.level + 1 : c.level);
        EXPECT_EQ(!before && w.Game() != nullptr, c.plays);
        if (!c.plays) {
            const bool toMap =
                w.log().Contains("scn_selectLevel") || w.StepUntilScene("scn_selectLevel", 3);
            EXPECT_TRUE(toMap);
        }
    }
}

TEST(PausePopup, StopsGameTimeButNotTheEndOfGameWaits) {
    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "win" : "lose");
        BoardWorld w;
        Json level = MakeLevel(20, TGT_SCORE, 1000);
        level["elements"].push_back(Fill(5, 5));
        w.Play(level, {kSquare});
        GameplayControl* game = w.Game();
        // A clear due in 0.5 s of game time. Pausing at once freezes it, so the cell is still
        // waiting however long the steps below run.
        w.Cell(5, 5)->Clear(0.5f);
        w.Tap("bPause");
        ASSERT_TRUE(w.Shown("pausePopup"));
        EXPECT_FLOAT_EQ(w.engine().time().timeScale, 0.0f);

        // Meets the goal of 1000 directly, as the other branch runs out of moves directly; no
        // shape is placed while the game is paused.
        if (win)
            game->setTargetCount(1000);
        else
            game->setMoveCount(0);
        w.Step(win ? 3.1 : 1.1);
        // The win runs on real time; the loss waits for the clear the pause holds up, which
        // could still reach the goal.
        EXPECT_EQ(w.Shown("winPopup"), win);
        EXPECT_FALSE(w.Shown("losePopup"));
        EXPECT_TRUE(w.Waiting(5, 5));

        w.Tap("pausePopup/panel/bPlay");
        EXPECT_FALSE(w.Shown("pausePopup"));
        EXPECT_FLOAT_EQ(w.engine().time().timeScale, 1.0f);
        // Enough for the held clear to run its 0.5 s. Only then can the lose sequence finish,
        // which the next 1.5 s cover.
        w.Step(0.6);
        EXPECT_TRUE(w.Empty(5, 5));
        w.Step(1.5);
        EXPECT_EQ(w.Shown("losePopup"), !win);
    }
}

TEST(PausePopup, EveryWayOutStartsTheClockAgain) {
    struct Case {
        std::string button;
        bool reloads;
    };
    for (const Case& c : {Case{"bPlay", false}, Case{"bReplay", true}, Case{"bMenu", false}}) {
        SCOPED_TRACE(c.button);
        BoardWorld w;
        w.Play(MakeLevel(20, TGT_SCORE, 1000), {kSquare});
        // A new board, not the old one at a reused address: the old one is gone.
        const Ref<GameplayControl> before = w.Game();
        w.Tap("bPause");
        ASSERT_FLOAT_EQ(w.engine().time().timeScale, 0.0f);
        w.Tap("pausePopup/panel/" + c.button);
        EXPECT_FLOAT_EQ(w.engine().time().timeScale, 1.0f);
        w.Step(1.5);
        EXPECT_EQ(!before && w.Game() != nullptr, c.reloads);
        if (c.button == "bMenu") {
            const bool toMap =
                w.log().Contains("scn_selectLevel") || w.StepUntilScene("scn_selectLevel", 3);
            EXPECT_TRUE(toMap);
        }
    }
}

TEST(TargetPopup, TellsTheGoalWithItsIconAndClosesOnATap) {
    struct Case {
        int type, color;
        std::string icon, line;
    };
    // Type and colour together choose the icon, and the same sprite name must appear inside the
    // text: fruit colour 3 gives fruit_3 in both. A score goal has no colour and uses iconScore.
    const std::vector<Case> cases = {
        {TGT_FRUIT, 3, "fruit_3", "Collect 7 <sprite name=fruit_3> fruits"},
        {TGT_COLOR, 2, "block_2", "Clear 7 <sprite name=block_2> squares"},
        {TGT_SCORE, 0, "iconScore", "Score 7 <sprite name=iconScore> points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        BoardWorld w;
        // The last argument leaves the goal popup open, where the other tests start with it
        // already closed.
        w.Play(MakeLevel(20, c.type, 7, c.color), {kSquare}, false);
        ASSERT_TRUE(w.Shown("targetPopup"));
        EXPECT_EQ(w.Top()->iTargetIcon->sprite->name, c.icon);
        EXPECT_EQ(w.Find("targetPopup")->GetComponent<TargetPopup>()->text->text, c.line);
        EXPECT_EQ(w.GoalLabel(), "0/7");

        // While it is shown, shapes stay in the tray.
        GameplayControl* game = w.Game();
        game->OnTrayBlockPressed(game->listStartBlock[0]);
        EXPECT_FALSE(game->moveBlock->gameObject()->activeSelf());
        EXPECT_TRUE(game->listStartBlock[0]->gameObject()->activeSelf());
        EXPECT_EQ(w.Played("AC_TAKE_BLOCK"), 0);

        w.Tap("targetPopup");
        EXPECT_FALSE(w.Shown("targetPopup"));
        // The same tray shape that ignored the press above can now be dragged, which shows that
        // the popup alone was holding it back.
        w.DragShape(0, 4, 4);
        EXPECT_TRUE(w.Occupied(4, 4));
    }
}

// The contrast of a colour against white, as the accessibility guidelines measure it.
float ContrastOnWhite(Color c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    const float lum = 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    return 1.05f / (lum + 0.05f);
}

TEST(TargetPopup, ReadsDarkOnItsCardAndSaysTapToContinueAfterAMoment) {
    struct Case {
        const char* locale;
        std::string hint;
    };
    for (const Case& c : {Case{"en_US.UTF-8", "Tap to continue"},
                          Case{"ru_RU.UTF-8", "Нажмите, чтобы продолжить"}}) {
        SCOPED_TRACE(c.locale);
        WorldOptions options;
        options.environment = {{"LANG", c.locale}};
        BoardWorld w(options);
        w.Play(MakeLevel(20, TGT_SCORE, 7), {kSquare}, false);
        auto* popup = w.Find("targetPopup")->GetComponent<TargetPopup>();
        EXPECT_GE(ContrastOnWhite(popup->text->color), 4.5f) << "the goal line on the white card";
        EXPECT_GE(ContrastOnWhite(popup->tTapToContinue->color), 3.0f);

        EXPECT_FALSE(w.Shown("targetPopup/tTapToContinue")) << "the goal is read first";
        w.Step(TargetPopup::kTapHintDelay - 0.2);
        EXPECT_FALSE(w.Shown("targetPopup/tTapToContinue"));
        w.Step(0.2 + TargetPopup::kTapHintFade + 0.05);
        ASSERT_TRUE(w.Shown("targetPopup/tTapToContinue"));
        EXPECT_EQ(popup->tTapToContinue->text, c.hint);
        EXPECT_GT(popup->tTapToContinue->color.a, 0.5f) << "faded in";

        w.Tap("targetPopup");
        EXPECT_FALSE(w.Shown("targetPopup"));
    }
}

}  // namespace
}  // namespace tf::testing
