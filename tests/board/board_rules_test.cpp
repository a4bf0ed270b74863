// The board's rules on their own, on boards drawn as text: the fit test, what a drop earns and
// starts, the clear steps with ice, dirt, fruit and bombs and their chains, and the tray's fit
// test with its hint. The game played on them is held to the scenes in the checker's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board_rules.h"
#include "platform/random.h"

namespace tf::testing {
namespace {

using namespace rules;

// Ten rows of ten: '.' empty, '#' a block of colour 1, '2' … '7' blocks of that colour, 'o' a
// hole, 'd' dirt under an empty cell, 'i' a block under three layers of ice, 'f' a block with
// a fruit of colour 3, 'H' 'V' 'S' bombs. Missing rows are empty.
BoardState Board(const std::vector<std::string>& rows) {
    BoardState b;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size() && x < kSide; ++x) {
            BoardCell& c = b.at(static_cast<int>(x), static_cast<int>(y));
            const char ch = rows[y][x];
            const bool block = ch != '.' && ch != 'o' && ch != 'd';
            c.block = c.shown = block;
            if (ch >= '2' && ch <= '7') c.color = ch - '0';
            if (ch == '#') c.color = 1;
            c.blank = ch == 'o';
            if (ch == 'd') c.dirt = 1;
            if (ch == 'i') c.ice = 3;
            if (ch == 'f') c.fruit = true, c.fruitColor = 3;
            if (ch == 'H') c.bomb = Bomb::Horizontal;
            if (ch == 'V') c.bomb = Bomb::Vertical;
            if (ch == 'S') c.bomb = Bomb::Square;
        }
    return b;
}

// A shape from up to five rows of its frame, '#' a square; the frame's centre is the anchor.
HeldShape Held(const std::vector<std::string>& rows, int color = 4) {
    HeldShape h;
    h.color = color;
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i) h.shape.squares[i][j] = rows[j][i] == '#';
    return h;
}

const HeldShape kSquare = Held({"", "", "..#"});
// A bar of three centred on its anchor.
const HeldShape kBar = Held({"", "", ".###."});

int Waiting(const BoardState& b) {
    int n = 0;
    for (const BoardCell& c : b.cells) n += c.waiting ? 1 : 0;
    return n;
}

TEST(BoardRules, FitsOnFreeCellsOnlyAndWholeOnTheBoard) {
    BoardState b = Board({
        "#.........",
        ".o........",
        "..d.......",
    });
    StartClear(b, CellOf(0, 0), 12);  // a waiting cell is free to build on
    struct Case {
        const char* name;
        int x, y;
        bool fits;
    };
    const Case cases[] = {
        {"on a waiting cell", 0, 0, true},   {"on a hole", 1, 1, false},    {"on dirt", 2, 2, true},
        {"off the left edge", -1, 5, false}, {"in the corner", 9, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OnBoard(c.x, c.y) && Fits(b, kSquare.shape, c.x, c.y), c.fits);
    }
    // The bar reaches one cell either side of its anchor.
    EXPECT_FALSE(Fits(b, kBar.shape, 9, 5));
    EXPECT_TRUE(Fits(b, kBar.shape, 8, 5));
    b.at(7, 5).block = true;
    EXPECT_FALSE(Fits(b, kBar.shape, 8, 5));
}

TEST(BoardRules, ADropEarnsByItsLineCount) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        HeldShape held;
        int x, y;
        int score, popup, lines, coins, bombs, doubles, waiting;
    };
    const std::string full = "#########.";
    // clang-format off
    const Case cases[] = {
        {"nothing completed", {}, kBar, 5, 5, 6, 3, 0, 0, 0, 0, 0},
        {"a bar completing a row", {"", "", "", "", "", "", "", "", "", "#######..."}, kBar, 8, 9,
         16, 13, 1, 2, 0, 0, 10},
        {"a square completing its row and column",
         {"....#", "....#", "....#", "....#", "####.#####", "....#", "....#", "....#", "....#", "....#"},
         kSquare, 4, 4, 32, 31, 2, 2, 1, 1, 19},
        {"two squares completing a row each", {"", "", full, full}, Held({"", "", "..#", "..#"}),
         9, 2, 34, 32, 2, 4, 1, 1, 20},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardState b = Board(c.board);
        Random random(7);
        const Placement p = Drop(b, c.held, c.x, c.y, random);
        ASSERT_TRUE(p.placed);
        EXPECT_EQ(p.counts.score, c.score);
        EXPECT_EQ(p.popup, c.popup);
        EXPECT_EQ(p.lineCount, c.lines);
        EXPECT_EQ(p.coins, c.coins);
        EXPECT_EQ(static_cast<int>(p.bombs.size()), c.bombs);
        EXPECT_EQ(p.counts.doubles, c.doubles);
        EXPECT_EQ(Waiting(b), c.waiting);
        // Bonus bombs keep off the anchor's row and column and make their cells occupied.
        for (const PlantedBomb& bomb : p.bombs) {
            EXPECT_NE(XOf(bomb.cell), c.x);
            EXPECT_NE(YOf(bomb.cell), c.y);
            EXPECT_TRUE(b.cells[static_cast<size_t>(bomb.cell)].block);
        }
    }
    // A shape that does not fit changes nothing and draws nothing.
    BoardState b = Board({"#"});
    Random random(7), untouched(7);
    EXPECT_FALSE(Drop(b, kSquare, 0, 0, random).placed);
    EXPECT_EQ(random.Range(0, 1 << 30), untouched.Range(0, 1 << 30));
}

TEST(BoardRules, LineCellsClearOutwardsAFifthOfASecondApartHolesKeepingTheirSlots) {
    BoardState b = Board({"", "", "", "", "", "####o####."});
    Random random(3);
    Placement p = Place(b, kSquare, 9, 5, random);
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].cells.front(), CellOf(9, 5));
    // Nine blocks cleared, one step each, the hole's slot (fifth from the square) left empty.
    std::vector<int64_t> ticks;
    for (const ClearStep& s : p.steps) ticks.push_back(s.tick - p.tick);
    EXPECT_EQ(ticks, (std::vector<int64_t>{1, 12, 24, 36, 48, 72, 84, 96, 108}));
    EXPECT_EQ(p.counts.blocks[1], 8);
    EXPECT_EQ(p.counts.blocks[4], 1);  // the placed square, of the shape's colour
    EXPECT_TRUE(b.at(4, 5).blank);
    for (int x = 0; x < kSide; ++x) EXPECT_FALSE(b.at(x, 5).block);
    EXPECT_TRUE(Settled(b));
}

TEST(BoardRules, IceDirtAndFruitGoWithTheirClears) {
    BoardState b = Board({"i########."});
    b.at(3, 0).dirt = 2;
    b.at(4, 0).fruit = true;
    b.at(4, 0).fruitColor = 3;
    Random random(3);
    // Three layers of ice need three clears: the first two keep the block.
    std::vector<GoalCounts> counts;
    for (int layer = 2; layer >= 0; --layer) {
        Placement p = Place(b, kSquare, 9, 0, random);
        counts.push_back(p.counts);
        const ClearStep& ice = *std::find_if(p.steps.begin(), p.steps.end(),
                                             [](const ClearStep& s) { return s.cell == 0; });
        EXPECT_TRUE(ice.iceBroke);
        EXPECT_EQ(ice.iceLeft, layer);
        EXPECT_EQ(ice.keptBlock, layer > 0);
        EXPECT_EQ(b.at(0, 0).block, layer > 0);
        for (int x = 1; x < 9; ++x) b.at(x, 0).block = b.at(x, 0).shown = true;
    }
    EXPECT_EQ(counts[0].ice + counts[1].ice, 0);
    EXPECT_EQ(counts[2].ice, 1);
    // Two layers of dirt lose one with each clear of the block on them, counted at none left.
    EXPECT_EQ(counts[0].dirt, 0);
    EXPECT_EQ(counts[1].dirt, 1);
    EXPECT_EQ(b.at(3, 0).dirt, 0);
    EXPECT_EQ(counts[0].fruits[3], 1);
    EXPECT_FALSE(b.at(4, 0).fruit);
    // The ice cell holds a pre-set block: it counts for no colour until its last clear.
    EXPECT_EQ(counts[0].blocks[0] + counts[1].blocks[0], 0);
    EXPECT_EQ(counts[2].blocks[0], 1);
}

TEST(BoardRules, BombsFireInTheirStepAndChain) {
    // A completed row holds a line bomb turned across it; it clears its column 0.2 s after its
    // own step, and the square bomb it reaches fires in turn.
    BoardState b = Board({
        "",
        "...#",
        "...#",
        "###H#####.",
        "...#",
        "...S",
        "...#",
        "...#",
        "...#",
        "...#",
    });
    Random random(5);
    Placement p = Place(b, kSquare, 9, 3, random);
    ASSERT_EQ(p.turned.size(), 1u);
    EXPECT_EQ(p.turned[0].cell, CellOf(3, 3));
    EXPECT_EQ(p.turned[0].to, Bomb::Vertical);
    auto stepOf = [&](int x, int y) {
        return *std::find_if(p.steps.begin(), p.steps.end(),
                             [&](const ClearStep& s) { return s.cell == CellOf(x, y); });
    };
    const ClearStep line = stepOf(3, 3);
    EXPECT_EQ(line.fired, Bomb::Vertical);
    EXPECT_EQ(line.tick - p.tick, 6 * kStaggerTicks);
    EXPECT_EQ(line.reachedCount, 8);  // the column's blocks, not its own cell or (3, 0)
    const ClearStep square = stepOf(3, 5);
    EXPECT_EQ(square.tick, line.tick + kStaggerTicks);
    EXPECT_EQ(square.fired, Bomb::Square);
    // Its 5×5 holds column 3's blocks, all waiting already: two explosions clear a cell once.
    EXPECT_EQ(square.reachedCount, 0);
    EXPECT_EQ(p.steps.size(), 10u + 8u);
    EXPECT_TRUE(Settled(b));
    for (const BoardCell& c : b.cells) EXPECT_FALSE(c.block);
}

TEST(BoardRules, ABombOnAHoleOrAWaitingCellFiresWithThatCell) {
    BoardState b = Board({"o#########"});
    PlantBomb(b, CellOf(0, 0), Bomb::Square);
    EXPECT_TRUE(b.at(0, 0).block);
    b.at(0, 1).block = b.at(0, 1).shown = true;  // in the bomb's square, not in the row
    ASSERT_TRUE(StartClear(b, CellOf(5, 0), 12));
    PlantBomb(b, CellOf(5, 0), Bomb::Horizontal);  // planted while it waits
    b.at(5, 3).block = b.at(5, 3).shown = true;
    std::vector<ClearStep> steps;
    RunUntil(b, 12, &steps);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].fired, Bomb::Horizontal);
    // The row's other blocks and the hole with its bomb; the cell below stays.
    EXPECT_EQ(steps[0].reachedCount, 9);
    RunUntil(b, 24, &steps);
    const auto hole =
        std::find_if(steps.begin(), steps.end(), [](const ClearStep& s) { return s.cell == 0; });
    ASSERT_NE(hole, steps.end());
    EXPECT_EQ(hole->fired, Bomb::Square);
    RunUntil(b, 100, &steps);
    EXPECT_TRUE(b.at(0, 0).blank);
    EXPECT_FALSE(b.at(0, 1).block);
    EXPECT_TRUE(b.at(5, 3).block);
}

TEST(BoardRules, ASquarePutOnAWaitingCellStaysThroughItsStep) {
    BoardState b = Board({"H"});
    b.at(0, 0).color = 2;
    ASSERT_TRUE(StartClear(b, 0, 12));
    Random random(1);
    ASSERT_TRUE(Drop(b, kSquare, 0, 0, random).placed);
    std::vector<ClearStep> steps;
    RunUntil(b, 12, &steps);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].refilled);
    EXPECT_EQ(steps[0].fired, Bomb::Horizontal);  // the old block's bomb still fires
    EXPECT_EQ(steps[0].counts, GoalCounts{});     // but the new square counts nothing
    EXPECT_TRUE(b.at(0, 0).block);
    EXPECT_EQ(b.at(0, 0).color, 4);
}

TEST(BoardRules, TheTrayTestDimsWhatFitsNowhereAndHintsALastSpot) {
    // One free cell, (9, 9), and one free domino, (0, 9)-(0, 8) with (1, 9) blocked.
    std::vector<std::string> rows(10, "##########");
    rows[8] = ".#########";
    rows[9] = ".########.";
    const BoardState b = Board(rows);
    const Shape square = kSquare.shape;
    const Shape domino = Held({"", "..#", "..#"}).shape;
    const Shape bar = kBar.shape;

    TrayFit fit = TestTray(b, {{{&square, true}, {&domino, true}, {&bar, true}}});
    EXPECT_TRUE(fit.Fits(0));
    EXPECT_TRUE(fit.Fits(1));
    EXPECT_FALSE(fit.Fits(2));
    EXPECT_TRUE(fit.anyShownFits);
    EXPECT_FALSE(fit.hint);  // two shapes fit

    fit = TestTray(b, {{{&square, false}, {&domino, true}, {&bar, true}}});
    ASSERT_TRUE(fit.hint);
    EXPECT_EQ(fit.hint->place, 1);
    EXPECT_EQ(fit.hint->cells, (std::vector<int>{CellOf(0, 8), CellOf(0, 9)}));

    fit = TestTray(b, {{{&square, false}, {&domino, false}, {&bar, true}}});
    EXPECT_FALSE(fit.anyShownFits);
    EXPECT_TRUE(fit.Fits(0));  // hidden places are tested all the same
    EXPECT_FALSE(TrayHasRoom(b, {{{&square, false}, {&domino, false}, {&bar, true}}}));
}

// The landing preview's lines are what the drop would complete, and a preview lifted while a
// line still clears takes that line's waiting blocks out of the line test.
TEST(BoardRules, ThePreviewFindsTheLinesADropCompletesAndItsLiftHidesWaitingBlocks) {
    BoardState b = Board({"", "", "#########.", "", "", "", "", "", "", "#########."});
    // Completes row 2 alone; a preview off the board or where it does not fit finds nothing.
    std::vector<int> cells = CompletedLines(b, kSquare.shape, 9, 2);
    std::sort(cells.begin(), cells.end());
    std::vector<int> row;
    for (int x = 0; x < kSide; ++x) row.push_back(CellOf(x, 2));
    EXPECT_EQ(cells, row);
    EXPECT_TRUE(CompletedLines(b, kSquare.shape, 9, 3).empty());
    EXPECT_TRUE(CompletedLines(b, kSquare.shape, 0, 2).empty());
    EXPECT_TRUE(CompletedLines(b, kBar.shape, 9, 2).empty());
    // Row 9 and column 9 through one square: both lines, the corner cell once.
    for (int y = 0; y < 9; ++y) b.at(9, y).block = b.at(9, y).shown = true;
    EXPECT_EQ(CompletedLines(b, kSquare.shape, 9, 9).size(), 19u);

    Random random(5);
    BoardState clearing = Board({"", "", "", "", "", "#########."});
    Drop(clearing, kSquare, 9, 5, random);
    RunUntil(clearing, clearing.now + 1, nullptr);  // the square's own step
    ASSERT_TRUE(clearing.at(8, 5).waiting && clearing.at(8, 5).shown);
    HideWaitingAround(clearing, 6, 5);
    // The 5×5 area around [6,5]: columns 4 … 8 lose their blocks' pictures, the rest keep them.
    for (int x = 0; x < kSide; ++x) EXPECT_EQ(clearing.at(x, 5).shown, x < 4) << "column " << x;
    // A shape on the hidden cells no longer completes the row.
    EXPECT_TRUE(CompletedLines(clearing, kSquare.shape, 9, 5).empty());
}

TEST(BoardRules, ALevelsBoardLeavesOutWhatItCannotHold) {
    LevelDataModule level;
    level.elements = {
        {ET_FILL, 0, 0, 2, true, 5, true, 2, 0},
        {ET_BLANK, 1, 0},
        {ET_DIRT, 2, 0, 0, false, 0, false, 0, 2},
        {ET_FILL, 10, 0, 2},
        {ET_FILL, 3, 0, 9},
    };
    std::vector<std::string> problems;
    const BoardState b = BoardFromLevel(level, &problems);
    EXPECT_TRUE(b.at(0, 0).block);
    EXPECT_EQ(b.at(0, 0).color, 0);  // a pre-set block records no colour
    EXPECT_EQ(b.at(0, 0).ice, 2);
    EXPECT_EQ(b.at(0, 0).fruitColor, 5);
    EXPECT_TRUE(b.at(1, 0).blank);
    EXPECT_EQ(b.at(2, 0).dirt, 2);
    EXPECT_FALSE(b.at(3, 0).block);
    EXPECT_EQ(problems.size(), 2u);
}

}  // namespace
}  // namespace tf::testing
