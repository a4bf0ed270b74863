// The tray of three shapes: drawing under the level's caps, the refill, fruit on fruit
// levels, and the fit test with its dimming, its hint and the loss when nothing fits.
#include <set>

#include "board_world.h"

namespace tf::testing {
namespace {

int TrayShown(GameplayControl* game) {
    int n = 0;
    for (Block* b : game->listStartBlock) n += b->gameObject()->activeSelf() ? 1 : 0;
    return n;
}

TEST(Tray, DrawsOnlyShapesWithinTheLevelsCaps) {
    // Pool ids: 0 square (1_1), 1 domino (2_2), 2 bar (4_4).
    struct Case {
        int maxShapeSize, maxSquareSize;
        std::set<int> offered;
    };
    for (const Case& c : {Case{0, 0, {0, 1, 2}}, Case{3, 0, {0, 1}}, Case{0, 1, {0}}}) {
        SCOPED_TRACE("caps " + std::to_string(c.maxShapeSize) + "/" +
                     std::to_string(c.maxSquareSize));
        BoardWorld w;
        Json level = MakeLevel(20, TGT_SCORE, 100);
        level["maxShapeSize"] = c.maxShapeSize;
        level["maxSquareSize"] = c.maxSquareSize;
        w.Play(level, {kSquare, kDominoDown, kBar4});
        std::set<int> seen;
        for (Block* b : w.Game()->listStartBlock) seen.insert(b->id);
        for (int i = 0; i < 300; ++i)
            seen.insert(GameManager::GetRandomBlockId(w.engine().random()));
        EXPECT_EQ(seen, c.offered);
    }
}

TEST(Tray, RefillsOnlyWhenTheThirdShapeIsPlaced) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 1000), {kSquare});
    GameplayControl* game = w.Game();
    EXPECT_EQ(TrayShown(game), 3);
    // The first tray of a game is neither tested nor given fruit.
    EXPECT_EQ(game->listStartBlock[0]->listGridsCanMatch.size(), 0u);

    w.DragShape(0, 1, 1);
    EXPECT_EQ(TrayShown(game), 2);
    w.DragShape(2, 5, 5);
    EXPECT_EQ(TrayShown(game), 1);
    w.Step(1);
    EXPECT_EQ(TrayShown(game), 1);
    w.DragShape(1, 8, 3);
    EXPECT_EQ(TrayShown(game), 3);
    EXPECT_EQ(game->moveCount(), 17);
    EXPECT_TRUE(w.Occupied(1, 1) && w.Occupied(5, 5) && w.Occupied(8, 3));
}

TEST(Tray, FruitLevelPutsOneFruitOnTheSecondAndThirdSets) {
    BoardWorld w;
    Json level = MakeLevel(30, TGT_FRUIT, 10, 3);
    level["fruitChance"] = 2;
    w.Play(level, {kSquare});
    GameplayControl* game = w.Game();
    auto fruits = [&] {
        int n = 0;
        for (Block* b : game->listStartBlock)
            for (BlockCell* c : b->ShownCells())
                if (c->haveFruit()) {
                    ++n;
                    EXPECT_EQ(c->fruitColor, 3);
                }
        return n;
    };
    // Spots apart from each other, so no line is ever completed.
    const int spots[4][3][2] = {{{0, 0}, {2, 1}, {4, 2}},
                                {{6, 3}, {8, 4}, {1, 5}},
                                {{3, 6}, {5, 7}, {7, 8}},
                                {{9, 9}, {0, 2}, {2, 4}}};
    std::vector<int> perSet = {fruits()};
    for (const auto& set : spots) {
        for (int k = 0; k < 3; ++k) w.DragShape(k, set[k][0], set[k][1]);
        perSet.push_back(fruits());
    }
    EXPECT_EQ(perSet, (std::vector<int>{0, 1, 1, 0, 0}));
    EXPECT_EQ(game->fruitChance, 0);
}

// Columns 3 and 7 are holes, so a four-square bar fits nowhere; every cell but `room` is
// filled.
Json NoRoomLevel(std::vector<std::pair<int, int>> room) {
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            if (std::find(room.begin(), room.end(), std::pair{x, y}) != room.end()) continue;
            level["elements"].push_back(x == 3 || x == 7 ? Blank(x, y) : Fill(x, y));
        }
    return level;
}

TEST(Tray, FitTestDimsShapesWithoutRoomAndHintsALoneSpot) {
    // Pool ids: 0 bar, 1 domino lying right.
    struct Case {
        std::vector<std::pair<int, int>> room;
        bool hint;
    };
    for (const Case& c : {Case{{{4, 6}, {5, 6}}, true}, Case{{{4, 6}, {5, 6}, {6, 6}}, false}}) {
        SCOPED_TRACE(std::to_string(c.room.size()) + " free cells");
        BoardWorld w;
        w.Play(NoRoomLevel(c.room), {kBar4, kDominoRight});
        GameplayControl* game = w.Game();
        game->listStartBlock[0]->InitBlock(0);
        game->listStartBlock[1]->InitBlock(1);
        game->listStartBlock[2]->InitBlock(0);
        game->CheckHaveStartBlockMatch();

        EXPECT_FALSE(game->listStartBlock[0]->haveMatchPos());
        EXPECT_TRUE(game->listStartBlock[1]->haveMatchPos());
        EXPECT_FLOAT_EQ(game->listStartBlock[0]->ShownCells()[0]->cellRender->color.a, 0.4f);
        EXPECT_FLOAT_EQ(game->listStartBlock[1]->ShownCells()[0]->cellRender->color.a, 1.0f);
        EXPECT_EQ(game->listStartBlock[1]->listGridsCanMatch.size(), c.room.size() - 1);
        int hints = 0;
        for (Grid* g : game->listAllGrids) hints += g->hintShown() ? 1 : 0;
        EXPECT_EQ(hints, c.hint ? 2 : 0);
        if (c.hint) {
            EXPECT_TRUE(w.Cell(4, 6)->hintShown());
            EXPECT_TRUE(w.Cell(5, 6)->hintShown());
        }

        // A press on the dimmed shape picks nothing up and makes no sound.
        const int takes = w.Played("AC_TAKE_BLOCK");
        w.DragShape(0, 4, 6);
        EXPECT_EQ(w.Played("AC_TAKE_BLOCK"), takes);
        EXPECT_TRUE(game->listStartBlock[0]->gameObject()->activeSelf());
        EXPECT_FALSE(game->moveBlock->gameObject()->activeSelf());
        EXPECT_EQ(game->moveCount(), 20);

        // One shape still fits, so the game goes on.
        w.Step(2.5);
        EXPECT_FALSE(game->isFailed);
        EXPECT_FALSE(w.Shown("losePopup"));

        // The hint goes when the squares land on its cells.
        w.DragShape(1, 4, 6);
        EXPECT_EQ(game->moveCount(), 19);
        EXPECT_FALSE(w.Cell(4, 6)->hintShown());
        EXPECT_FALSE(w.Cell(5, 6)->hintShown());
    }
}

TEST(Tray, NoRoomForAnyShapeLosesOneToTwoSecondsAfterTheTest) {
    // Bars only. Holes leave no run of four free cells but x 0…3 of row 0, and no column is
    // completed by a bar put there.
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    for (int y = 0; y < 10; ++y) {
        const int first = y == 0 ? 4 : y % 2 ? 3 : 2;
        level["elements"].push_back(Blank(first, y));
        level["elements"].push_back(Blank(first + 4, y));
    }
    w.Play(level, {kBar4});
    GameplayControl* game = w.Game();

    w.DragShape(0, 2, 0);
    ASSERT_TRUE(w.Occupied(0, 0) && w.Occupied(3, 0));
    EXPECT_EQ(game->moveCount(), 19);
    EXPECT_FALSE(w.log().Contains("Thua cuoc"));
    w.Step(0.5);
    ASSERT_TRUE(w.log().Contains("Thua cuoc"));
    EXPECT_FALSE(game->listStartBlock[1]->haveMatchPos());
    EXPECT_FALSE(game->listStartBlock[2]->haveMatchPos());
    w.Step(0.9);
    EXPECT_FALSE(w.Shown("losePopup"));
    w.Step(1.1);
    EXPECT_TRUE(w.Shown("losePopup"));
    EXPECT_TRUE(game->isFailed);
    EXPECT_EQ(w.Played("AC_LOSE"), 1);
}

}  // namespace
}  // namespace tf::testing
