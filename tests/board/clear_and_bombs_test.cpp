// Clearing one cell: ice peeled a layer at a time, dirt cleaned under blocks, the goal
// counted; line and square bombs, which cells they reach, and chains of them.
#include "board/block_color_define.h"
#include "board_world.h"

namespace tf::testing {
namespace {

// Looked up on each call instead of being kept, because each test builds its own BoardWorld and
// the singleton has to be the one of the world now running.
BlockColorDefine* Colors() {
    return BlockColorDefine::instance.get();
}

TEST(Clear, OnlyAnOccupiedCellThatIsNotWaitingStartsAClear) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    level["elements"].push_back(Fill(5, 5));
    w.Play(level, {kSquare});

    // The cell is empty, so even a clear without delay must start nothing; the missing clearEffect
    // object shows that no clear step ran.
    w.Cell(2, 2)->Clear(0);
    w.Frames(2);
    EXPECT_TRUE(w.Empty(2, 2));
    EXPECT_EQ(w.CountObjects("clearEffect"), 0);

    // A second clear of a waiting cell does not cut its wait short.
    w.Cell(5, 5)->Clear(1.0f);
    w.Frames(1);
    w.Cell(5, 5)->Clear(0);
    // Had the second call replaced the wait of one second with its own zero, the cell would be
    // empty by now and its effect would exist.
    w.Step(0.5);
    EXPECT_TRUE(w.Waiting(5, 5));
    EXPECT_EQ(w.CountObjects("clearEffect"), 0);
    // Together 0.5 and 0.6 s pass the first call's delay of one second, so the clear that was
    // started first is the one that ends here.
    w.Step(0.6);
    EXPECT_TRUE(w.Empty(5, 5));
}

TEST(Clear, IceFromLevelDataAndItsLayersComingOffOneAtATime) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_ICE, 2);
    // Paired by index with the layers below: from 1 to 4 the count is 4 minus the type, so 2 gives
    // two layers and 4 gives a bare block, while -1 and 0 give three like type 1.
    const int iceTypes[] = {-1, 0, 1, 2, 3, 4};
    const int layers[] = {3, 3, 3, 2, 1, 0};
    for (int k = 0; k < 6; ++k) level["elements"].push_back(Ice(k, 0, iceTypes[k]));
    w.Play(level, {kSquare});
    EXPECT_TRUE(w.log().Contains("iceType-1"));

    for (int k = 0; k < 6; ++k) {
        Grid* g = w.Cell(k, 0);
        SCOPED_TRACE("iceType " + std::to_string(iceTypes[k]));
        EXPECT_EQ(g->iceLevel(), layers[k]);
        EXPECT_TRUE(g->haveBlockCell());
        // A cell without layers has no ice object at all, so the sprite may be read only inside
        // the following condition.
        ASSERT_EQ(g->iceObject != nullptr, layers[k] > 0);
        if (layers[k] > 0) {
            SpriteRef expected = layers[k] == 3   ? Colors()->sprIce3
                                 : layers[k] == 2 ? Colors()->sprIce2
                                                  : Colors()->sprIce1;
            EXPECT_EQ(g->iceObject->GetComponent<SpriteRenderer>()->sprite, expected);
        }
    }

    // Three layers: two clears leave the block with one layer less each, the third takes the
    // last layer and the block, and counts.
    Grid* g = w.Cell(0, 0);
    for (int clear = 1; clear <= 3; ++clear) {
        SCOPED_TRACE("clear " + std::to_string(clear));
        g->Clear(0);
        w.Frames(2);
        EXPECT_EQ(g->iceLevel(), 3 - clear);
        EXPECT_EQ(w.CountObjects("iceBreak"), 1);
        EXPECT_EQ(g->haveBlockCell(), clear < 3);
        EXPECT_EQ(g->blockLayerShown(), clear < 3);
        EXPECT_EQ(w.GoalLabel(), clear < 3 ? "0/2" : "1/2");
        // Long enough for this pass's iceBreak object to go; otherwise the next pass would count
        // two of them instead of one.
        w.Step(2.1);
    }
    EXPECT_EQ(g->iceObject, nullptr);
    EXPECT_FALSE(w.Game()->isWin);
}

TEST(Clear, DirtUnderABlockLosesALayerEachTimeTheBlockIsCleared) {
    BoardWorld w;
    // The goal is larger than the three counts this test reaches, so the level is not completed
    // while cells are still being checked.
    Json level = MakeLevel(20, TGT_DIRT, 5);
    level["elements"] = Json::array({Dirt(1, 1, 1), Dirt(2, 2, 2)});
    w.Play(level, {kSquare});
    EXPECT_EQ(w.Cell(1, 1)->render->sprite, Colors()->sprGridDirt);
    EXPECT_EQ(w.Cell(2, 2)->render->sprite, Colors()->sprGridDirt2);
    EXPECT_EQ(w.GoalLabel(), "0/5");

    Grid* g = w.Cell(2, 2);
    // The cell starts with two layers. Round 1 leaves one and the one-layer sprite with the goal
    // still at 0; round 2 leaves none, brings back the plain cell sprite and counts 1.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Dirt lies under an empty cell, and clearing an empty cell does nothing, so each round
        // needs a new block. Placing it must not touch the dirt.
        ASSERT_TRUE(w.Place(0, 2, 2)[0]);
        EXPECT_EQ(g->dirAmount(), 3 - round);
        g->Clear(0);
        w.Frames(2);
        EXPECT_EQ(g->dirAmount(), 2 - round);
        EXPECT_EQ(g->render->sprite, round == 1 ? Colors()->sprGridDirt : g->sprCell());
        EXPECT_EQ(w.GoalLabel(), round == 1 ? "0/5" : "1/5");
        EXPECT_TRUE(w.Empty(2, 2));
    }

    // A dirt amount of 0, or above two, is a clean cell that counts at once.
    w.Cell(6, 6)->SetGrid(ET_DIRT, 0, 0, false, false, 0, 0);
    w.Cell(7, 7)->SetGrid(ET_DIRT, 0, 0, false, false, 0, 3);
    // One count comes from the loop above and one from each of these two calls.
    EXPECT_EQ(w.GoalLabel(), "3/5");
    EXPECT_EQ(w.Cell(6, 6)->render->sprite, w.Cell(6, 6)->sprCell());
    EXPECT_EQ(w.Cell(7, 7)->render->sprite, w.Cell(7, 7)->sprCell());
}

TEST(Bombs, ALineBombClearsTheOccupiedCellsOfItsLineOnly) {
    for (int type : {HORIZONTAL, VERTICAL}) {
        SCOPED_TRACE(type == HORIZONTAL ? "horizontal" : "vertical");
        BoardWorld w;
        Json level = MakeLevel(20, TGT_SCORE, 1000);
        // Two blocks in the bomb's row, two in its column, one off both lines, and a hole in each
        // line.
        level["elements"] = Json::array(
            {Fill(1, 4), Fill(8, 4), Fill(4, 1), Fill(4, 8), Fill(5, 5), Blank(6, 4), Blank(4, 6)});
        w.Play(level, {kSquare});
        Grid* bomb = w.Cell(4, 4);
        // The level leaves this cell empty; planting the bomb makes it occupied, without which the
        // clear below would be ignored.
        bomb->CreateBomb(type);
        EXPECT_TRUE(bomb->haveBlockCell());
        EXPECT_TRUE(bomb->blockLayerShown());
        ASSERT_NE(bomb->bombArrow, nullptr);
        EXPECT_FLOAT_EQ(bomb->bombArrow->transform().rotation(), type == HORIZONTAL ? 0.0f : 90.0f);

        bomb->Clear(0);
        w.Frames(2);
        EXPECT_EQ(bomb->bombType(), NOONE);
        EXPECT_EQ(bomb->bombArrow, nullptr);
        EXPECT_EQ(w.CountObjects("bombLineEffect"), 1);
        // The cells a bomb reaches clear a fifth of a second after it fires, so they are checked
        // after a longer wait.
        w.Step(0.4);
        const bool row = type == HORIZONTAL;
        EXPECT_EQ(w.Empty(1, 4), row);
        EXPECT_EQ(w.Empty(8, 4), row);
        EXPECT_EQ(w.Empty(4, 1), !row);
        EXPECT_EQ(w.Empty(4, 8), !row);
        EXPECT_TRUE(w.Occupied(5, 5));
        // Holes lie on both lines, and whichever way the bomb fires they must stay holes with no
        // block picture.
        for (auto [x, y] : {std::pair{6, 4}, std::pair{4, 6}}) {
            EXPECT_TRUE(w.Cell(x, y)->isBlank());
            EXPECT_FALSE(w.Cell(x, y)->blockLayerShown());
        }
        EXPECT_TRUE(w.Empty(0, 4));
        EXPECT_TRUE(w.Empty(4, 0));
        w.Step(1);
        EXPECT_EQ(w.CountObjects("bombLineEffect"), 0);
    }
}

TEST(Bombs, ASquareBombReachesTwoCellsEachWayCutByTheEdges) {
    struct Case {
        int bx, by;
    };
    for (const Case& c : {Case{0, 0}, Case{5, 5}}) {
        SCOPED_TRACE("bomb at [" + std::to_string(c.bx) + "," + std::to_string(c.by) + "]");
        BoardWorld w;
        Json level = MakeLevel(20, TGT_SCORE, 1000);
        // Fills one ring more than the bomb reaches, so that a reach of three would show as a
        // missing block. The bomb's own cell is left out since the bomb brings its block.
        for (int x = std::max(0, c.bx - 3); x <= std::min(9, c.bx + 3); ++x)
            for (int y = std::max(0, c.by - 3); y <= std::min(9, c.by + 3); ++y)
                if (x != c.bx || y != c.by) level["elements"].push_back(Fill(x, y));
        w.Play(level, {kSquare});
        w.Cell(c.bx, c.by)->CreateBomb(SQUAREBOMB);
        w.Cell(c.bx, c.by)->Clear(0);
        w.Frames(2);
        EXPECT_EQ(w.CountObjects("bombEffect"), 1);
        w.Step(0.3);
        int cleared = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                // Distance is taken on each axis separately, which makes the area a square with
                // its corners included.
                const bool reached = std::abs(x - c.bx) <= 2 && std::abs(y - c.by) <= 2;
                if (reached) {
                    EXPECT_TRUE(w.Empty(x, y)) << "[" << x << "," << y << "]";
                    ++cleared;
                } else if (std::abs(x - c.bx) <= 3 && std::abs(y - c.by) <= 3) {
                    EXPECT_TRUE(w.Occupied(x, y)) << "[" << x << "," << y << "]";
                }
            }
        // At the corner columns and rows 0 to 2 remain, 3 × 3 = 9; at [5,5] both run from 3 to 7,
        // 5 × 5 = 25. The bomb's own cell is counted.
        EXPECT_EQ(cleared, c.bx == 0 ? 9 : 25);
        w.Step(2);
        EXPECT_EQ(w.CountObjects("bombEffect"), 0);
    }
}

TEST(Bombs, ABombReachedByAnotherFiresAFifthOfASecondLaterAndOnlyOnce) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    level["elements"].push_back(Fill(6, 8));
    w.Play(level, {kSquare});
    Grid* first = w.Cell(0, 2);
    Grid* second = w.Cell(6, 2);
    first->CreateBomb(HORIZONTAL);
    second->CreateBomb(VERTICAL);

    first->Clear(0);
    // At 0.15 s the first bomb has fired and the second is reached but still holds its bomb; at
    // 0.25 s it has fired and [6,8] waits in turn; at 0.45 s that cell is empty too.
    w.Step(0.15);
    EXPECT_EQ(second->bombType(), VERTICAL);
    EXPECT_TRUE(w.Waiting(6, 2));
    EXPECT_TRUE(w.Occupied(6, 8));
    w.Step(0.1);
    EXPECT_EQ(second->bombType(), NOONE);
    EXPECT_TRUE(w.Waiting(6, 8));
    w.Step(0.2);
    EXPECT_TRUE(w.Empty(6, 8));
    EXPECT_TRUE(w.Empty(6, 2));

    // Lets the effects of both bombs go, so that an effect found at the end could come only from a
    // bomb firing again.
    w.Step(1.1);
    ASSERT_EQ(w.CountObjects("bombLineEffect"), 0);

    // A block later put where the bomb was clears as a plain block.
    ASSERT_TRUE(w.Place(0, 6, 2)[0]);
    ASSERT_TRUE(w.Place(0, 6, 5)[0]);
    // With [6,5] in the column and [2,2] in the row of the cleared cell, a bomb left behind would
    // take one of them in either direction.
    ASSERT_TRUE(w.Place(0, 2, 2)[0]);
    second->Clear(0);
    w.Step(0.5);
    EXPECT_TRUE(w.Empty(6, 2));
    EXPECT_TRUE(w.Occupied(6, 5));
    EXPECT_TRUE(w.Occupied(2, 2));
    EXPECT_EQ(w.CountObjects("bombLineEffect"), 0);
}

}  // namespace
}  // namespace tf::testing
