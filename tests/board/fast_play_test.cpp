// A quick player on the board: drops on lines still clearing, bombs on cells waiting to clear,
// moves played into the end of a game, and shapes grabbed while they pop into the tray.
#include "board_world.h"

namespace tf::testing {
namespace {

// Row 9 holds colour-2 blocks at x = 0 … 8, placed as drops place them (so they count for
// the colour goal); a square on [9, 9] completes the row, and [0, 9], nine cells away, waits
// 1.8 s for its clear step.
void FillRowNineInColourTwo(BoardWorld& w) {
    w.Play(MakeLevel(20, TGT_COLOR, 100, 2), {kSquare});
    for (int x = 0; x < 9; ++x) w.Place(0, x, 9, 2);
}

TEST(FastPlay, ASquareDroppedOnACellStillClearingStaysAndIsDrawn) {
    BoardWorld w;
    FillRowNineInColourTwo(w);
    w.Game()->listStartBlock[0]->setBlockColor(1);
    w.Game()->listStartBlock[1]->setBlockColor(2);
    w.DragShape(0, 9, 9);
    ASSERT_TRUE(w.Waiting(0, 9));
    w.DragShape(1, 0, 9);
    EXPECT_EQ(w.Game()->moveCount(), 18) << "both drops were placed";
    w.Step(3);

    Grid* cell = w.Cell(0, 9);
    EXPECT_TRUE(cell->haveBlockCell());
    EXPECT_TRUE(cell->blockLayerShown()) << "an occupied cell that shows nothing";
    // The goal counts the blocks the clear removed, not the colour-2 square that took
    // [0, 9]'s place before its turn came.
    EXPECT_EQ(w.Game()->targetCount(), 8);

    // The square is a block like any other: the row fills and clears around it.
    for (int x = 1; x < 10; ++x) w.Place(0, x, 9);
    w.Step(2.5);
    for (int x = 0; x < 10; ++x) EXPECT_TRUE(w.Empty(x, 9)) << "x " << x;
}

TEST(FastPlay, ABombPlantedOnACellWaitingToClearFiresAndLeavesItEmpty) {
    BoardWorld w;
    FillRowNineInColourTwo(w);
    w.DragShape(0, 9, 9);
    ASSERT_TRUE(w.Waiting(0, 9));
    w.Cell(0, 9)->CreateBomb(SQUAREBOMB);
    w.Step(3);
    EXPECT_EQ(w.CountBombs(), 0);
    EXPECT_TRUE(w.Empty(0, 9)) << "the fired bomb left the cell occupied";
    // Empty in the game's sense too: a square fits there again.
    EXPECT_TRUE(w.Place(0, 0, 9)[0]);
}

// Column 0 and row 0 full, with the goal's one fruit at [9, 0]; row 9 full but for [9, 9]; a
// vertical bomb at [0, 9] and a horizontal one at [0, 0]. The last move, on [9, 9], completes
// row 9; its clear reaches [0, 9] after 1.8 s, that bomb clears column 0 and fires [0, 0],
// whose sweep collects the fruit after about 2.2 s: later than the lose sequence's longest
// wait used to be.
Json LongChainLevel() {
    Json level = MakeLevel(1, TGT_FRUIT, 1, 3);
    for (int x = 0; x < 9; ++x) level["elements"].push_back(Fill(x, 0));
    level["elements"].push_back(Fruit(9, 0, 3));
    for (int y = 1; y < 9; ++y) level["elements"].push_back(Fill(0, y));
    for (int x = 0; x < 9; ++x) level["elements"].push_back(Fill(x, 9));
    return level;
}

TEST(FastPlay, ALastMoveWhoseChainReachesTheGoalLateWinsAndNeverShowsTheLosePopup) {
    BoardWorld w;
    w.Play(LongChainLevel(), {kSquare});
    GameplayControl* game = w.Game();
    w.Cell(0, 9)->CreateBomb(VERTICAL);
    w.Cell(0, 0)->CreateBomb(HORIZONTAL);
    w.DragShape(0, 9, 9);
    ASSERT_EQ(game->moveCount(), 0);

    bool loseSeen = false;
    for (int f = 0; f < 8 * 60 && !w.Shown("winPopup"); ++f) {
        loseSeen = loseSeen || w.Shown("losePopup");
        w.Frames(1);
    }
    EXPECT_TRUE(w.Shown("winPopup"));
    EXPECT_FALSE(loseSeen || w.Shown("losePopup"));
    EXPECT_FALSE(game->isFailed);
}

TEST(FastPlay, OnceTheLosePopupIsUpNoGoalReachedLaterWins) {
    BoardWorld w;
    Json level = MakeLevel(0, TGT_COLOR, 1, 2);
    w.Play(level, {kSquare});
    GameplayControl* game = w.Game();
    w.Step(2.5);
    ASSERT_TRUE(w.Shown("losePopup"));
    const int lives = GameManager::dataSave.heart;
    game->setTargetCount(1);
    w.Step(4);
    EXPECT_FALSE(game->isWin);
    EXPECT_FALSE(w.Shown("winPopup"));
    EXPECT_EQ(GameManager::dataSave.heart, lives) << "no life given back";
    EXPECT_EQ(GameManager::Stage(1)->stars, 0);
}

// Row 9 is squares under two layers of ice but for [9, 9]; the one place a four-long upright
// bar fits is column 9 from row 6 down. Elsewhere the board is full but for scattered single
// cells and column 0's rows 6 to 8, so while [0, 9] waits for its clear step (1.8 s after the
// bar completes row 9) the bar seems to fit there too; once the ice gives its square back it
// fits nowhere.
Json IceRowLevel() {
    Json level = MakeLevel(20, TGT_ICE, 100);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool open = (x + y) % 3 == 0 || (x == 0 && y >= 6) || (x == 9 && y >= 6);
            if (!open) level["elements"].push_back(Fill(x, y));
        }
    for (int x = 0; x < 9; ++x) level["elements"].push_back(Ice(x, 9, 2));
    return level;
}

TEST(FastPlay, ATrayThatFitsNowhereOnceTheIceGivesItsSquaresBackLoses) {
    BoardWorld w;
    const std::string barDown = "00000,00000,11110_4_4";  // the anchor, two above, one below
    w.Play(IceRowLevel(), {barDown});
    GameplayControl* game = w.Game();
    w.DragShape(0, 9, 8);
    ASSERT_EQ(game->moveCount(), 19) << "the bar was not placed";
    w.Step(4);
    EXPECT_TRUE(w.Occupied(0, 9)) << "the ice kept its square";
    for (Block* shape : game->listStartBlock)
        EXPECT_FALSE(shape->gameObject()->activeSelf() && shape->haveMatchPos());
    EXPECT_TRUE(w.Shown("losePopup")) << "a tray that fits nowhere and a game that never ends";
}

TEST(FastPlay, MovesNeverGoBelowZero) {
    struct Case {
        std::string name;
        int moves;
        int goal;            // score goal; one square scores 1
        int movesLeftAtWin;  // -1: no win
        int movesAtEnd;
    };
    // A drop that reaches a score goal counts its own move before the win turns the rest into
    // bombs (one here: one block on the board); without a win, the drops after the last move
    // are refused.
    for (const Case& c : {Case{"the last move wins", 1, 1, 0, 0}, Case{"four left", 5, 1, 4, 3},
                          Case{"out of moves", 1, 1000, -1, 0}}) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        w.Play(MakeLevel(c.moves, TGT_SCORE, c.goal), {kSquare});
        GameplayControl* game = w.Game();
        int lowest = game->moveCount();
        w.DragShape(0, 4, 4);
        // Two more drops, quick ones, while the game ends.
        for (int k : {1, 2}) {
            w.Frames(6);
            if (game->listStartBlock[k]->gameObject()->activeInHierarchy()) w.DragShape(k, 6, 6);
            lowest = std::min(lowest, game->moveCount());
        }
        for (int f = 0; f < 5 * 60; ++f, w.Frames(1)) lowest = std::min(lowest, game->moveCount());
        EXPECT_EQ(lowest, c.movesAtEnd);
        EXPECT_EQ(game->moveCount(), c.movesAtEnd);
        EXPECT_EQ(w.Top()->tMoveCount->text, std::to_string(c.movesAtEnd));
        EXPECT_TRUE(w.Empty(6, 6)) << "a shape was placed after the game ended";
        EXPECT_EQ(game->isWin, c.movesLeftAtWin >= 0);
        if (c.movesLeftAtWin >= 0) {
            EXPECT_EQ(game->moveCountRemain, c.movesLeftAtWin);
        }
    }
}

TEST(FastPlay, ATrayShapeGrabbedDuringItsPopInComesBackAtFullSize) {
    struct Case {
        std::string name;
        bool dragOff;  // dragged off the board and let go there, else let go at once
    };
    for (const Case& c :
         {Case{"pressed and released", false}, Case{"dropped off the board", true}}) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        w.Play(MakeLevel(20, TGT_SCORE, 1000), {kSquare});
        Block* shape = w.Game()->listStartBlock[0];
        // The pop-in takes 0.2 s from the tray's filling; starting the level took less.
        ASSERT_LT(shape->transform().localScale.x, 0.5f);
        Input& input = w.engine().input();
        const Vec2 at = w.engine().mainCamera()->WorldToScreenPoint(shape->transform().position());
        input.PushPointerDown(at);
        w.Frames(c.dragOff ? 6 : 1);
        if (c.dragOff) {
            input.PushPointerMove({270, 5});
            w.Frames(2);
        }
        input.PushPointerUp(input.mousePosition());
        w.Frames(2);
        ASSERT_TRUE(shape->gameObject()->activeSelf());
        w.Step(1);
        EXPECT_FLOAT_EQ(shape->transform().localScale.x, 0.5f);
    }
}

}  // namespace
}  // namespace tf::testing
