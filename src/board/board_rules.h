#pragma once
// The board's rules on their own: what each cell holds, whether a shape fits, what a drop does
// at once (squares, completed lines, bonus bombs, score, coins) and the timed clear steps that
// follow it, bombs and their chains included. Plain data and functions with no scene, picture
// or routine: the play scene shows what they decide, and the level checker plays whole games
// on them.
//
// Time is counted in ticks of 1/60 s, the play scene's frame. Every wait of the clears is a
// whole number of ticks (a line's cells 0.2 s apart, a bomb's cells 0.2 s after it fires), and
// a wait of 0 lands on the next tick, as a routine that waits no time resumes on the next frame.
// Steps due on the same tick run in the order they were started.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/level_records.h"
#include "platform/random.h"

namespace tf::rules {

constexpr int kSide = 10;
constexpr int kCells = kSide * kSide;
// The colours in play, 1 … 7; 0 is a cell's "no colour" (a pre-set block).
constexpr int kColors = BC_6 - BC_0 + 1;
constexpr int kTicksPerSecond = 60;
// A line's cells clear one after another this far apart, and a bomb's cells this long after it
// fires.
constexpr int kStaggerTicks = 12;
// A shape's squares sit in a 5×5 frame whose centre lands on the anchor cell.
constexpr int kFrame = 5;

// Cell index of column x (from the left) and row y (from the top).
constexpr int CellOf(int x, int y) {
    return x + kSide * y;
}
constexpr int XOf(int cell) {
    return cell % kSide;
}
constexpr int YOf(int cell) {
    return cell / kSide;
}
constexpr bool OnBoard(int x, int y) {
    return x >= 0 && x < kSide && y >= 0 && y < kSide;
}
// Whole ticks of a wait given in seconds, to the nearest; no wait is shorter than one tick.
constexpr int TicksOf(double seconds) {
    const double t = seconds * kTicksPerSecond;
    if (t < 1.5) return 1;
    if (t >= static_cast<double>(1 << 30)) return 1 << 30;
    return static_cast<int>(t + 0.5);
}

// A cell's bomb, numbered as the cell's own bomb type.
enum class Bomb : uint8_t { None = 0, Horizontal = 1, Vertical = 2, Square = 3 };

struct BoardCell {
    // Holds a square or a bomb: in a shape's way, and what lines and bombs clear.
    bool block = false;
    // The block layer shows (a square, a bomb, or a square waiting for its clear step): the
    // cell is filled for the line test.
    bool shown = false;
    // A hole: never takes a square, and always filled for the line test.
    bool blank = false;
    // Its clear step is due; the block is already out of the way.
    bool waiting = false;
    // A square was put here while it waited: the step fires the old bomb and leaves the rest.
    bool refilled = false;
    bool fruit = false;
    int fruitColor = 0;
    int ice = 0;   // layers, 0 … 3
    int dirt = 0;  // layers under the cell
    Bomb bomb = Bomb::None;
    // The colour of the last square put here, kept after the clear; a pre-set block has none.
    int color = 0;
};

// A clear step waiting on the board's clock.
struct PendingStep {
    int64_t due = 0;
    uint64_t order = 0;
    int cell = 0;
};

struct BoardState {
    std::array<BoardCell, kCells> cells{};
    // The board's cells in the order the bonus bombs look through them: build order (x outer,
    // y inner) at first, shuffled in place before every search and by the win.
    std::array<uint8_t, kCells> cellOrder{};
    int64_t now = 0;  // ticks since the board was built
    // The start order of timed steps; whoever times its own steps against the board's (the
    // tray test, the lose wait) takes its numbers here too.
    uint64_t nextOrder = 0;
    std::vector<PendingStep> pending;

    BoardState();
    BoardCell& at(int x, int y) { return cells[static_cast<size_t>(CellOf(x, y))]; }
    const BoardCell& at(int x, int y) const { return cells[static_cast<size_t>(CellOf(x, y))]; }
    uint64_t TakeOrder() { return nextOrder++; }
};

// Puts one pre-set cell of a level on the board as it comes (nothing off the board): dirt
// layers, a hole, or a block with its fruit and ice.
void PutElement(BoardState& board, const LeveDataElementModule& e);
// The ice layers of a pre-set block by the level's ice type; 0 for a type with no ice.
int IceLayers(int iceType);
// The board a level starts with. An element outside the board, or a block or fruit whose
// colour is outside 1 … kColors, is left out and described in `problems`.
BoardState BoardFromLevel(const LevelDataModule& level, std::vector<std::string>* problems);

// A shape's squares, [i][j] with i the column in the frame and j the row.
struct Shape {
    std::array<std::array<bool, kFrame>, kFrame> squares{};
    static Shape From(const BlockModule& module);
    bool operator==(const Shape&) const = default;
};

// A shape as it is dropped: its squares, its colour and the fruit its squares carry (fruit of
// the goal's colour).
struct HeldShape {
    Shape shape;
    int color = 0;
    std::array<std::array<bool, kFrame>, kFrame> fruit{};
    int fruitColor = 0;
};

// Every square lands on the board, on a cell that holds no block and is no hole. Dirt, fruit
// and a waiting cell take squares.
bool Fits(const BoardState& board, const Shape& shape, int x, int y);
bool FitsAnywhere(const BoardState& board, const Shape& shape);

// ---- the tray ----

struct TrayPlace {
    const Shape* shape = nullptr;  // none: the place has no shape
    bool shown = false;            // in the tray, not in the hand or placed
};
using Tray = std::array<TrayPlace, 3>;

// The one spot left on the board: the only shown shape that fits, where it fits alone.
struct Hint {
    int place = 0;
    int anchor = 0;
    std::vector<int> cells;  // what the marker covers: the squares' cells not already filled
};

struct TrayFit {
    // Per place, shown or not: where the shape fits, scanning x outer and y inner, at most the
    // first three anchors. A place that fits nowhere is dimmed and cannot be picked up.
    struct Spots {
        std::array<int, 3> anchors{};
        int count = 0;
    };
    std::array<Spots, 3> spots{};
    bool Fits(int place) const { return spots[static_cast<size_t>(place)].count > 0; }
    // Some shown shape fits somewhere; when none does, the game is lost.
    bool anyShownFits = false;
    std::optional<Hint> hint;
};

// The tray's fit test, with the hint.
TrayFit TestTray(const BoardState& board, const Tray& tray);
// Some shown shape fits somewhere (the lose sequence's last look).
bool TrayHasRoom(const BoardState& board, const Tray& tray);

// The cells of the rows and columns the shape would complete with its anchor on (x, y), each
// once, as the landing preview finds them: its squares count as filled, and so do cells that
// wait for their clear step. Empty when the shape does not fit there.
std::vector<int> CompletedLines(const BoardState& board, const Shape& shape, int x, int y);
// A landing preview lifted from around (x, y) takes with it the blocks still showing on the
// cells that wait for their clear step in the 5×5 area centred there: they no longer fill
// their lines, though their steps still come.
void HideWaitingAround(BoardState& board, int x, int y);
// Every block off the board (a new game in the same scene); holes, dirt, ice, fruit, bombs
// and the steps already due stay.
void TakeBlocksOff(BoardState& board);
// Takes the block off the one cell [X, Y] (nothing off the board): the cell is free again.
void TakeBlockOff(BoardState& board, int x, int y);

// ---- a drop and its clears ----

// What a placement and its clears add towards the goals. Score and combo goals follow their
// own totals; the rest count up.
struct GoalCounts {
    int score = 0;
    int doubles = 0;                        // placements that completed two lines or more
    int ice = 0;                            // cells whose last ice layer broke
    int dirt = 0;                           // dirt cells cleaned to the ground
    std::array<int, kColors + 1> blocks{};  // cleared cells by recorded colour (0: pre-set)
    std::array<int, kColors + 1> fruits{};  // fruits collected, by colour

    GoalCounts& operator+=(const GoalCounts& o);
    // What these add to the count of a goal that counts up (colour, fruit, dirt, ice, double);
    // 0 for score and combo goals and for a colour outside the table.
    int Toward(const TargetModule& goal) const;
    bool operator==(const GoalCounts&) const = default;
};

// A row or column (or both at once) completed by one placed square.
struct LineClear {
    int square = 0;             // the square that completed it
    bool rowAndColumn = false;  // both through that square: counts as two lines
    // Nearest first; the k-th starts waiting at once and is cleared k × 0.2 s after the drop.
    // Holes and cells already waiting keep their slot but are not cleared.
    std::vector<int> cells;
    std::array<int, 2> coins{};  // the cells its coins fly from
    int coinCount = 0;
};

struct TurnedBomb {
    int cell = 0;
    Bomb to = Bomb::None;
};

struct PlantedBomb {
    int cell = 0;
    Bomb type = Bomb::None;
};

// One cell's clear step.
struct ClearStep {
    int64_t tick = 0;  // on the board's clock
    int cell = 0;
    bool refilled = false;  // a square came here while it waited: only the old bomb fired
    bool iceBroke = false;  // one ice layer went
    int iceLeft = 0;
    bool keptBlock = false;    // ice remains: the block stays, and the cell is occupied again
    bool burst = false;        // a plain block went (the clear picture shows)
    bool fruit = false;        // its fruit was collected
    bool dirtCleaned = false;  // a dirt layer went
    int dirtLeft = 0;
    Bomb fired = Bomb::None;
    // The cells the bomb started clearing, each due kStaggerTicks later.
    std::array<uint8_t, 25> reached{};
    int reachedCount = 0;
    GoalCounts counts;
};

struct Placement {
    bool placed = false;  // false: the shape does not fit there and nothing happened
    int64_t tick = 0;     // the drop, on the board's clock
    int anchor = 0;
    std::vector<int> squares;      // in placing order (i outer, j inner)
    std::vector<LineClear> lines;  // in the order their squares were placed
    int lineCount = 0;             // what the bonus and the bombs go by
    std::vector<TurnedBomb> turned;
    std::vector<PlantedBomb> bombs;  // bonus bombs, in planting order
    int popup = 0;                   // what the score popup shows: squares + line bonus
    int coins = 0;
    // The clear steps in the order they ran (all of them once the board has settled).
    std::vector<ClearStep> steps;
    GoalCounts counts;  // the drop's and its steps'; counts.score is the score it adds
};

// The bonus of a placement by its line count.
int LineBonus(int lines);

// The drop itself at the board's current tick: places the squares, finds the completed lines
// and starts their cells' clears, turns line bombs across their lines, plants the bonus bombs
// and scores. Draws from `random` as the game does: a shuffle of each completed line (its
// coins), a shuffle of the board's cells and a type per bonus bomb.
Placement Drop(BoardState& board, const HeldShape& held, int x, int y, Random& random);
// Runs the earliest clear step due at or before `until`, moving the clock to it; none when no
// step is due by then.
std::optional<ClearStep> NextStep(BoardState& board, int64_t until);
// Moves the clock to `tick`, running every step due by then into `steps`.
void RunUntil(BoardState& board, int64_t tick, std::vector<ClearStep>* steps);
// Runs every step, chains included, until nothing waits; appends them to the placement.
void Settle(BoardState& board, Placement& placement);
// A drop and all that follows from it.
Placement Place(BoardState& board, const HeldShape& held, int x, int y, Random& random);
bool Settled(const BoardState& board);
// The last tick a step is due on; the current tick when nothing waits.
int64_t LastDue(const BoardState& board);

// Starts a cell's clear, due `ticks` later: nothing when it holds no block or already waits.
bool StartClear(BoardState& board, int cell, int ticks);
// Puts a bomb on a cell in any state (a hole included); the cell holds a block from then on.
void PlantBomb(BoardState& board, int cell, Bomb type);
// The game's shuffle (Fisher–Yates from the last place down, one draw per place), which every
// list it shuffles goes through: a line's cells, the board's cells, the tray's squares.
template <typename T>
void Shuffle(T* items, size_t count, Random& random) {
    for (size_t k = count; k >= 2; --k) {
        const int r = random.Range(0, static_cast<int>(k));
        std::swap(items[static_cast<size_t>(r)], items[k - 1]);
    }
}

}  // namespace tf::rules
