// What one placement earns: the completed lines, score and its popup, the match sound, the
// pops of the cleared cells, coins, bonus bombs, the double goal and the combo counter.
#include <limits>

#include "board/block_color_define.h"
#include "board_world.h"

namespace tf::testing {
namespace {

// Steps `seconds` and notes the frame of every AC_POP played from sound number `seen` on
// (frame 0: before the first step).
std::vector<int> PopFrames(BoardWorld& w, size_t seen, double seconds) {
    std::vector<int> frames;
    for (int f = 0; f <= static_cast<int>(seconds * 60); ++f) {
        if (f > 0) w.Frames(1);
        const auto& played = w.audio().played();
        for (; seen < played.size(); ++seen)
            if (played[seen] == "AC_POP") frames.push_back(f);
    }
    return frames;
}

int CountWaiting(BoardWorld& w) {
    int n = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) n += w.Waiting(x, y) ? 1 : 0;
    return n;
}

TEST(Scoring, OnePlacementEarnsByItsLineCount) {
    // Pool ids: 0 square, 1 bar, 2 domino downwards.
    struct Case {
        std::string name;
        std::vector<std::pair<int, int>> rows, columns;  // (line, gap): filled but for the gap
        int shape, x, y;
        int score;
        std::string popup, sound;
        int cleared, coins, bombs, doubles;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"bar completing a row", {{9, 6}, {9, 7}, {9, 8}, {9, 9}}, {}, 1, 8, 9,
         18, "+14", "AC_MATCH_1", 10, 2, 0, 0},
        {"square completing its row and column", {{4, 4}}, {{4, 4}}, 0, 4, 4,
         32, "+31", "AC_MATCH_2", 19, 2, 1, 1},
        {"two squares completing a row each", {{2, 5}, {3, 5}}, {}, 2, 5, 2,
         34, "+32", "AC_MATCH_2", 20, 4, 1, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        Json level = MakeLevel(20, TGT_DOUBLE, 5);
        std::map<int, std::vector<int>> rowGaps, columnGaps;
        for (auto [line, gap] : c.rows) rowGaps[line].push_back(gap);
        for (auto [line, gap] : c.columns) columnGaps[line].push_back(gap);
        for (auto& [y, gaps] : rowGaps) FillRow(level, y, gaps);
        // A cell of a filled row is not put twice.
        for (auto& [x, gaps] : columnGaps) {
            std::vector<int> skip = gaps;
            for (auto& [y, unused] : rowGaps) skip.push_back(y);
            FillColumn(level, x, skip);
        }
        w.Play(level, {kSquare, kBar4, kDominoDown});
        const int matchBefore = w.Played(c.sound);

        const auto result = w.Place(c.shape, c.x, c.y);
        EXPECT_TRUE(result[0]);
        EXPECT_TRUE(result[1]);
        EXPECT_EQ(w.Game()->score(), c.score);
        EXPECT_EQ(w.Game()->tGetScoreEffect->text, c.popup);
        EXPECT_EQ(w.Played(c.sound) - matchBefore, 1);
        EXPECT_EQ(CountWaiting(w), c.cleared);
        EXPECT_EQ(w.CountObjects("coin"), c.coins);
        EXPECT_EQ(w.CountBombs(), c.bombs);
        EXPECT_EQ(w.GoalLabel(), std::to_string(c.doubles) + "/5");
        // Bonus bombs keep off the anchor's row and column.
        for (Grid* g : w.Game()->listAllGrids)
            if (g->bombType() != NOONE) {
                EXPECT_NE(g->X, c.x);
                EXPECT_NE(g->Y, c.y);
                EXPECT_TRUE(g->haveBlockCell());
            }

        // Coins wait half a second and fly for about another half; each adds one coin and
        // is saved as it lands. Every cleared cell pops.
        w.Step(0.45);
        EXPECT_EQ(w.Game()->coinCount(), 0);
        w.Step(0.7);
        EXPECT_EQ(w.Game()->coinCount(), c.coins);
        w.Step(3.4);
        EXPECT_EQ(w.Played("AC_POP"), c.cleared);
        EXPECT_EQ(w.Played("AC_COIN"), c.coins);
        EXPECT_EQ(w.Game()->coinCount(), c.coins);
        EXPECT_EQ(GameManager::dataSave.coin, c.coins);
        EXPECT_EQ(w.Stored()["coin"], c.coins);
        EXPECT_EQ(w.Top()->tCoin->text, std::to_string(c.coins));
        EXPECT_EQ(w.CountObjects("coin"), 0);
        EXPECT_EQ(CountWaiting(w), 0);
    }
}

TEST(Scoring, ARowClearsOneCellEveryFifthOfASecondFromTheLastSquare) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    FillRow(level, 9, {6, 7, 8, 9});
    w.Play(level, {kBar4});
    const size_t before = w.audio().played().size();
    w.Place(0, 8, 9);
    const std::vector<int> pops = PopFrames(w, before, 2.5);
    ASSERT_EQ(pops.size(), 10u);
    for (size_t k = 1; k < pops.size(); ++k)
        EXPECT_NEAR(pops[k] - pops[k - 1], 12, 1) << "pop " << k;
    EXPECT_LE(pops.front(), 1);

    // Coins land one at a time, each adding one coin and saving it.
    EXPECT_EQ(w.Game()->coinCount(), 2);
    EXPECT_EQ(w.Stored()["coin"], 2);
}

// At half the frame rate the clears keep their pace in game time: each cell goes on the first
// frame at or after its fifth of a second.
TEST(Scoring, ARowClearsAtItsPaceAtThirtyFramesASecond) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    FillRow(level, 9, {6, 7, 8, 9});
    w.Play(level, {kBar4});
    w.Place(0, 8, 9);
    auto frames30 = [&](int n) {
        for (int i = 0; i < n; ++i) w.engine().Tick(1.0 / 30);
    };
    frames30(15);  // 0.5 s: the cells 0, 0.2 and 0.4 s from the last square are gone
    for (int x = 0; x < 10; ++x) EXPECT_EQ(w.Empty(x, 9), x >= 7) << "column " << x;
    frames30(3);  // 0.6 s
    EXPECT_TRUE(w.Empty(6, 9));
    EXPECT_TRUE(w.Waiting(5, 9));
    frames30(36);  // 1.8 s: the far end
    for (int x = 0; x < 10; ++x) EXPECT_TRUE(w.Empty(x, 9)) << "column " << x;
}

TEST(Scoring, AHoleInARowKeepsItsSlotButIsNeitherPoppedNorCleared) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    FillRow(level, 9, {2, 6, 7, 8, 9});
    level["elements"].push_back(Blank(2, 9));
    w.Play(level, {kBar4});
    // The last square, on [9, 9], completes the row: cells leave from right to left, the hole
    // taking the eighth slot.
    w.Place(0, 8, 9);
    w.Step(1.5);
    EXPECT_TRUE(w.Waiting(1, 9));
    EXPECT_TRUE(w.Empty(3, 9));
    w.Step(0.15);
    EXPECT_TRUE(w.Empty(1, 9));
    EXPECT_TRUE(w.Waiting(0, 9));
    w.Step(1);
    EXPECT_EQ(w.Played("AC_POP"), 9);
    Grid* hole = w.Cell(2, 9);
    EXPECT_TRUE(hole->isBlank());
    EXPECT_FALSE(hole->haveBlockCell());
    EXPECT_FALSE(hole->blockLayerShown());
    EXPECT_EQ(hole->render->sprite, BlockColorDefine::instance->sprGridBlank);
}

TEST(Scoring, ScorePopupAddsUpWhileItIsShown) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    FillRow(level, 9, {6, 7, 8, 9});
    w.Play(level, {kBar4, kSquare});
    w.Place(0, 8, 9);
    EXPECT_EQ(w.Game()->tGetScoreEffect->text, "+14");
    w.Frames(10);
    w.Place(1, 2, 2);
    EXPECT_EQ(w.Game()->tGetScoreEffect->text, "15");
    EXPECT_EQ(w.Game()->score(), 20);
    // Once it has gone, the next one starts afresh.
    w.Step(2);
    ASSERT_FALSE(w.Game()->tGetScoreEffect->gameObject()->activeSelf());
    w.Place(1, 5, 5);
    EXPECT_EQ(w.Game()->tGetScoreEffect->text, "+1");
    EXPECT_EQ(w.Game()->bestScore(), 22);
}

TEST(Scoring, ComboCountsPlacementsThatCompleteLinesAndCarriesOver) {
    struct Case {
        std::string name;
        int x, y;
        int combo;
    };
    const std::vector<Case> cases = {
        {"no line", 0, 0, 0}, {"one line", 9, 9, 3}, {"a row and a column", 4, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        Json level = MakeLevel(20, TGT_COMBO, 10);
        FillRow(level, 9, {4, 9});
        FillRow(level, 4, {4});
        FillColumn(level, 4, {4, 9});
        level["elements"].push_back(Fill(4, 9));
        w.PlayWithSave(level, {kSquare}, [](DataSaveModule& save) { save.comboMatchCount = 2; });
        // The combo goes on from the last game, but the goal starts from nothing.
        EXPECT_EQ(w.Game()->comboMatchCount(), 2);
        EXPECT_EQ(w.GoalLabel(), "0/10");

        w.DragShape(0, c.x, c.y);
        EXPECT_EQ(w.Game()->moveCount(), 19);
        EXPECT_EQ(w.Game()->comboMatchCount(), c.combo);
        EXPECT_EQ(GameManager::dataSave.comboMatchCount, c.combo);
        EXPECT_EQ(w.GoalLabel(), std::to_string(c.combo) + "/10");
    }
}

TEST(Scoring, CoinsStillInTheAirWhenTheBoardIsLeftAreKept) {
    // A coin flies for about a second; leaving through the pause popup before it lands must
    // not take it from the player.
    for (const std::string button : {"bMenu", "bReplay"}) {
        SCOPED_TRACE(button);
        BoardWorld w;
        Json level = MakeLevel(20, TGT_SCORE, 1000);
        FillRow(level, 9, {9});
        w.Play(level, {kSquare});
        w.Place(0, 9, 9);
        w.Step(0.2);
        ASSERT_EQ(w.CountObjects("coin"), 2);
        w.Tap("bPause");
        w.Tap("pausePopup/panel/" + button);
        w.Step(1.5);
        EXPECT_EQ(GameManager::dataSave.coin, 2);
        EXPECT_EQ(w.Stored()["coin"], 2);
        if (button == "bReplay") {
            EXPECT_EQ(w.Game()->coinCount(), 2);
        }
    }
}

TEST(Scoring, CountersFromTheSavedRecordStopAtTheTopOfTheirRange) {
    // A record edited by hand (or topped up far enough) may hold the largest count there is;
    // the next coin or combo keeps it there rather than wrapping round to a debt.
    constexpr int kTop = std::numeric_limits<int>::max();
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    FillRow(level, 9, {9});
    w.PlayWithSave(level, {kSquare}, [](DataSaveModule& save) {
        save.coin = kTop;
        save.comboMatchCount = kTop;
    });
    w.DragShape(0, 9, 9);
    w.Step(1.5);
    EXPECT_EQ(w.Played("AC_COIN"), 2);
    EXPECT_EQ(w.Game()->coinCount(), kTop);
    EXPECT_EQ(w.Stored()["coin"], kTop);
    EXPECT_EQ(w.Game()->comboMatchCount(), kTop);
}

}  // namespace
}  // namespace tf::testing
