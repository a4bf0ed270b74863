// The end of a game: the win sequence turning moves left into square bombs before the win
// popup, and the lose sequence that lets the last clears finish before the lose popup.
#include "board_world.h"
#include "play_ui/result_popups.h"

namespace tf::testing {
namespace {

// Row 0 is full but for [0, 0], with a fruit of the goal's colour at `fruitColumn`; the goal
// is that one fruit. A square dropped on [0, 0] completes the row, and the fruit counts when
// its cell's turn comes, 0.2 s per cell away from [0, 0].
Json LastRowLevel(int moves, int fruitColumn, std::vector<std::pair<int, int>> blocks = {}) {
    Json level = MakeLevel(moves, TGT_FRUIT, 1, 3);
    FillRow(level, 0, {0, fruitColumn});
    level["elements"].push_back(Fruit(fruitColumn, 0, 3));
    for (auto [x, y] : blocks) level["elements"].push_back(Fill(x, y));
    return level;
}

// Frames until `done` holds, at most `limit` seconds; -1 if it never does.
template <class F>
int FramesUntil(BoardWorld& w, double limit, F done) {
    for (int f = 0; f <= static_cast<int>(limit * 60); ++f) {
        if (done()) return f;
        w.Frames(1);
    }
    return -1;
}

TEST(GameEnd, MovesLeftBecomeSquareBombsOnOccupiedCells) {
    BoardWorld w;
    w.Play(LastRowLevel(6, 1, {{3, 5}, {4, 6}, {8, 8}}), {kSquare});
    GameplayControl* game = w.Game();
    w.DragShape(0, 0, 0);
    EXPECT_EQ(game->moveCount(), 5);
    ASSERT_GE(FramesUntil(w, 0.5, [&] { return game->isWin; }), 0);
    EXPECT_EQ(game->moveCountRemain, 5);

    // Three occupied cells take three of the five moves, one bomb every 0.2 s.
    w.Step(0.7);
    EXPECT_EQ(game->moveCount(), 2);
    EXPECT_EQ(w.Played("AC_BONUS"), 3);
    EXPECT_TRUE(w.log().Contains("Ham create bomb"));
    w.Step(0.5);
    EXPECT_TRUE(w.Empty(3, 5) && w.Empty(4, 6) && w.Empty(8, 8));
    EXPECT_FALSE(w.Shown("winPopup"));

    EXPECT_EQ(w.Played("AC_FANFARE"), 0);
    const int popup = FramesUntil(w, 4, [&] { return w.Shown("winPopup"); });
    ASSERT_GE(popup, 0);
    EXPECT_EQ(w.Played("AC_FANFARE"), 1) << "the win popup arrives with its fanfare";
    // Three seconds after the last bomb, which came 0.6 s into the sequence.
    EXPECT_NEAR(popup / 60.0 + 1.2, 3.6, 0.1);
    // Stars come from the five moves left when the goal was reached, not the two now.
    EXPECT_TRUE(w.log().Contains("Star : 3"));
    EXPECT_FALSE(w.Shown("losePopup"));
}

TEST(GameEnd, TheLastMoveStillWinsWhenItsClearsReachTheGoal) {
    struct Case {
        std::string name;
        int fruitColumn;
        double winAfter;
    };
    // The second case counts only after the lose sequence's first second: it waits on the
    // clear effects still showing.
    for (const Case& c : {Case{"at once", 1, 0.2}, Case{"after 1.4 s", 7, 1.4}}) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        w.Play(LastRowLevel(1, c.fruitColumn), {kSquare});
        GameplayControl* game = w.Game();
        w.DragShape(0, 0, 0);
        EXPECT_EQ(game->moveCount(), 0);

        const int won = FramesUntil(w, 3, [&] { return game->isWin; });
        ASSERT_GE(won, 0);
        EXPECT_NEAR(won / 60.0, c.winAfter, 0.05);
        EXPECT_EQ(game->moveCountRemain, 0);
        const int popup = FramesUntil(w, 4, [&] { return w.Shown("winPopup"); });
        EXPECT_NEAR(popup / 60.0, 3.0, 0.05);
        EXPECT_EQ(w.Played("AC_BONUS"), 0);
        w.Step(3);
        EXPECT_FALSE(w.Shown("losePopup"));
        EXPECT_FALSE(game->isFailed);
        EXPECT_FALSE(w.log().Contains("Thua cuoc"));
    }
}

TEST(GameEnd, ALevelWithoutMovesIsLostAsItStarts) {
    BoardWorld w;
    w.Play(MakeLevel(0, TGT_SCORE, 100), {kSquare});
    GameplayControl* game = w.Game();
    EXPECT_FALSE(w.Shown("losePopup"));
    const int lost = FramesUntil(w, 2.5, [&] { return w.Shown("losePopup"); });
    ASSERT_GE(lost, 0);
    EXPECT_LE(lost / 60.0, 2.0);
    EXPECT_TRUE(game->isFailed);
    EXPECT_TRUE(w.log().Contains("Thua cuoc"));
    EXPECT_EQ(w.Played("AC_LOSE"), 1);
    EXPECT_EQ(game->losePopup->GetComponent<LosePopup>()->tLevelFailed->text, "No moves left!");
    // Out of moves, the lose popup offers no boosters.
    GameObject* booster = w.Top()->boosterPopup;
    EXPECT_TRUE(!booster || !booster->activeSelf());

    // Once lost, the tray takes no presses.
    game->OnTrayBlockPressed(game->listStartBlock[0]);
    EXPECT_FALSE(game->moveBlock->gameObject()->activeSelf());
    EXPECT_EQ(w.Played("AC_TAKE_BLOCK"), 0);
}

TEST(GameEnd, ReplayFromTheLosePopupNeedsALife) {
    struct Case {
        int hearts;
        bool replays;
    };
    for (const Case& c : {Case{2, true}, Case{0, false}}) {
        SCOPED_TRACE(std::to_string(c.hearts) + " lives");
        BoardWorld w;
        w.Play(MakeLevel(0, TGT_SCORE, 100), {kSquare});
        GameManager::dataSave.heart = c.hearts;
        w.Step(3);
        ASSERT_TRUE(w.Shown("losePopup/panel/bReplay"));
        // A new board, not the old one at a reused address: the old one is gone.
        const Ref<GameplayControl> before = w.Game();
        w.Tap("losePopup/panel/bReplay");
        w.Step(1.5);
        EXPECT_EQ(!before && w.Game() != nullptr, c.replays);
        EXPECT_EQ(GameManager::dataSave.heart, c.replays ? c.hearts - 1 : 0);
    }
}

}  // namespace
}  // namespace tf::testing
