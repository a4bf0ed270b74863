/*
 * Plays the board's rules on plain data, with time counted in ticks. Drop puts a shape down, finds
 * completed lines and queues their cells through StartClear; NextStep later takes the queued steps
 * in order of due tick, and each step may fire a bomb that queues more cells. A queued cell is
 * waiting: it is free for a new shape, yet still shown and so still filled for the line test. Fits
 * and Drop must therefore read block, and LinesThrough must read shown. Place does a drop and all
 * its steps at once, while Drop with RunUntil spreads them over time.
 */
#include "board/board_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tf::rules {
namespace {

// The line test's idea of filled: a shown block layer or a hole.
bool Filled(const BoardCell& c) {
    return c.shown || c.blank;
}

// Colours outside 0 to kColors are left uncounted, which also keeps the index inside the array.
void Count(std::array<int, kColors + 1>& counts, int color) {
    if (color >= 0 && color <= kColors) ++counts[static_cast<size_t>(color)];
}

// The completed row and/or column through (gx, gy), nearest cells first; empty when neither
// is complete. Cells at the same distance keep the order the lines are read in (the column
// top down, then the row left to right).
size_t LinesThrough(const BoardState& board, int gx, int gy, std::array<uint8_t, 19>& out) {
    bool row = true, column = true;
    for (int k = 0; k < kSide && (row || column); ++k) {
        row = row && Filled(board.at(k, gy));
        column = column && Filled(board.at(gx, k));
    }
    size_t n = 0;
    // The crossing cell is read with the column and skipped in the row, so it comes once and n is
    // 2 * kSide - 1. A caller can tell a double from a single line by n being greater than kSide.
    if (row && column) {
        for (int y = 0; y < kSide; ++y) out[n++] = static_cast<uint8_t>(CellOf(gx, y));
        for (int x = 0; x < kSide; ++x)
            if (x != gx) out[n++] = static_cast<uint8_t>(CellOf(x, gy));
        const int gs = gx + gy;
        // Each cell shares x or y with (gx, gy), so the difference of the coordinate sums is its
        // distance along the line. For (3, 4) the sum is 7; cells (3, 6) and (1, 4) have sums 9
        // and 5, both at distance 2. The sort must be stable to keep the reading order between
        // them.
        std::stable_sort(out.begin(), out.begin() + static_cast<long>(n), [gs](int a, int b) {
            return std::abs(XOf(a) + YOf(a) - gs) < std::abs(XOf(b) + YOf(b) - gs);
        });
    } else if (row) {
        for (int x = 0; x < kSide; ++x) out[n++] = static_cast<uint8_t>(CellOf(x, gy));
        std::stable_sort(out.begin(), out.begin() + static_cast<long>(n), [gx](int a, int b) {
            return std::abs(XOf(a) - gx) < std::abs(XOf(b) - gx);
        });
    } else if (column) {
        for (int y = 0; y < kSide; ++y) out[n++] = static_cast<uint8_t>(CellOf(gx, y));
        std::stable_sort(out.begin(), out.begin() + static_cast<long>(n), [gy](int a, int b) {
            return std::abs(YOf(a) - gy) < std::abs(YOf(b) - gy);
        });
    }
    return n;
}

// A line bomb in a completed line turns across it, so that it clears the other way: its
// neighbours in the clear order tell which way the line runs. The first cell and those past
// the ninth keep their bombs as they are.
void TurnAcross(BoardState& board, const std::array<uint8_t, 19>& line, size_t n, size_t k,
                Placement& placement) {
    if (k < 1 || k > 8 || k + 1 >= n) return;
    BoardCell& c = board.cells[line[k]];
    if (c.bomb == Bomb::None) return;
    const int x = XOf(line[k]), y = YOf(line[k]);
    const int next = line[k + 1], prev = line[k - 1];
    Bomb to = Bomb::None;
    // A neighbour with the same x means the line is a column. A vertical bomb there would only
    // reach cells that are being cleared anyway, so it becomes horizontal; the next test does the
    // same for a row.
    if ((XOf(next) == x || XOf(prev) == x) && c.bomb == Bomb::Vertical)
        to = Bomb::Horizontal;
    else if ((YOf(next) == y || YOf(prev) == y) && c.bomb == Bomb::Horizontal)
        to = Bomb::Vertical;
    if (to == Bomb::None) return;
    c.bomb = to;
    c.shown = true;
    placement.turned.push_back({line[k], to});
}

// Carries out the queued clear of one cell. Ice is dealt with first and may end the step; then the
// bomb fires, and last the block, dirt and fruit go. A cell refilled during its wait only fires
// its bomb, and the new block stays.
ClearStep RunStep(BoardState& board, int index) {
    BoardCell& c = board.cells[static_cast<size_t>(index)];
    ClearStep s;
    s.tick = board.now;
    s.cell = index;
    const bool refilled = c.refilled;
    c.refilled = false;
    s.refilled = refilled;
    if (!refilled && c.ice > 0) {
        s.iceBroke = true;
        --c.ice;
        s.iceLeft = c.ice;
        // Ice counts once per cell, with its last layer. With two layers the first clear leaves
        // one and returns below; the second reaches 0, counts 1 and goes on to clear the block.
        if (c.ice == 0) ++s.counts.ice;
        if (c.ice > 0) {
            // The block stays for the next clear; a bomb on it waits for the last layer.
            c.block = true;
            // Ending the wait while the block is back lets StartClear accept this cell again.
            c.waiting = false;
            s.keptBlock = true;
            return s;
        }
    }
    const int x = XOf(index), y = YOf(index);
    // Only cells that StartClear accepts are recorded, so empty and already waiting ones are left
    // out. The cell running this step is still marked waiting during the switch, which keeps its
    // own bomb from queueing it again; waiting may be cleared only after the bomb has fired.
    auto reach = [&](int cell) {
        if (StartClear(board, cell, kStaggerTicks))
            s.reached[static_cast<size_t>(s.reachedCount++)] = static_cast<uint8_t>(cell);
    };
    switch (c.bomb) {
        case Bomb::None:
            s.burst = !refilled;
            break;
        case Bomb::Horizontal:
            for (int k = 0; k < kSide; ++k) reach(CellOf(k, y));
            break;
        case Bomb::Vertical:
            for (int k = 0; k < kSide; ++k) reach(CellOf(x, k));
            break;
        case Bomb::Square:
            for (int cx = x - 2; cx <= x + 2; ++cx)
                for (int cy = y - 2; cy <= y + 2; ++cy)
                    if (OnBoard(cx, cy)) reach(CellOf(cx, cy));
            break;
    }
    s.fired = c.bomb;
    c.bomb = Bomb::None;
    // The block now in the cell came after the clear was queued, so it is neither counted nor
    // removed, and dirt and fruit stay too.
    if (refilled) {
        c.waiting = false;
        return s;
    }
    Count(s.counts.blocks, c.color);
    if (c.dirt > 0) {
        --c.dirt;
        s.dirtCleaned = true;
        s.dirtLeft = c.dirt;
        // The dirt counter counts a cell whose layers leave the one- and two-layer looks.
        if (c.dirt != 1 && c.dirt != 2) ++s.counts.dirt;
    }
    c.shown = false;
    // The flag is dropped as the fruit is counted, so a later clear of the same cell does not
    // count it again.
    if (c.fruit) {
        c.fruit = false;
        s.fruit = true;
        Count(s.counts.fruits, c.fruitColor);
    }
    // A bomb planted here while it waited made the cell occupied again; it has fired.
    c.block = false;
    c.waiting = false;
    return s;
}

}  // namespace

// Fills cellOrder with each cell once. Drop shuffles this same list in place, so its order carries
// over from one drop to the next.
BoardState::BoardState() {
    size_t k = 0;
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) cellOrder[k++] = static_cast<uint8_t>(CellOf(x, y));
}

// Elements on the same cell add up: dirt and a filled block can share it, as each case touches
// only its own fields. Ice is read only with a filled block.
void PutElement(BoardState& board, const LeveDataElementModule& e) {
    if (!OnBoard(e.x, e.y)) return;
    BoardCell& c = board.at(e.x, e.y);
    switch (e.type) {
        case ET_DIRT:
            c.dirt = e.amount;
            break;
        case ET_BLANK:
            c.blank = true;
            break;
        case ET_FILL:
            if (e.ice) c.ice = IceLayers(e.iceType);
            c.shown = true;
            if (e.fruit) {
                c.fruit = true;
                c.fruitColor = e.fruitColor;
            }
            c.block = true;
            break;
        default:
            break;
    }
}

int IceLayers(int iceType) {
    if (iceType >= -1 && iceType <= 1) return 3;
    if (iceType == 2) return 2;
    if (iceType == 3) return 1;
    return 0;
}

// A bad element is skipped and the rest of the level still loads. Each skip adds a message when
// problems is given; passing null just drops the messages.
BoardState BoardFromLevel(const LevelDataModule& level, std::vector<std::string>* problems) {
    BoardState board;
    for (size_t k = 0; k < level.elements.size(); ++k) {
        const LeveDataElementModule& e = level.elements[k];
        const std::string where = "element " + std::to_string(k);
        if (!OnBoard(e.x, e.y)) {
            if (problems)
                problems->push_back(where + " is outside the board (" + std::to_string(e.x) + ", " +
                                    std::to_string(e.y) + ")");
            continue;
        }
        auto inTable = [](int color) { return color >= 1 && color <= kColors; };
        if (e.type == ET_FILL && (!inTable(e.color) || (e.fruit && !inTable(e.fruitColor)))) {
            if (problems) problems->push_back(where + " has a colour outside the colour table");
            continue;
        }
        PutElement(board, e);
    }
    return board;
}

Shape Shape::From(const BlockModule& module) {
    Shape s;
    for (int i = 0; i < kFrame; ++i)
        for (int j = 0; j < kFrame; ++j)
            s.squares[static_cast<size_t>(i)][static_cast<size_t>(j)] = module.IsSquare(i, j);
    return s;
}

// (x, y) is where the middle square (2, 2) of the frame goes, so square (0, 4) with anchor (5, 5)
// lands on (3, 7). Unused squares may hang over the edge, which lets a shape be anchored close to
// it.
bool Fits(const BoardState& board, const Shape& shape, int x, int y) {
    for (int i = 0; i < kFrame; ++i)
        for (int j = 0; j < kFrame; ++j) {
            if (!shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)]) continue;
            const int cx = x + i - 2, cy = y + j - 2;
            if (!OnBoard(cx, cy)) return false;
            const BoardCell& c = board.at(cx, cy);
            // Tests block and not shown: a waiting cell has given up its block and can be covered
            // before its clear has run.
            if (c.block || c.blank) return false;
        }
    return true;
}

bool FitsAnywhere(const BoardState& board, const Shape& shape) {
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            if (Fits(board, shape, x, y)) return true;
    return false;
}

TrayFit TestTray(const BoardState& board, const Tray& tray) {
    TrayFit fit;
    for (size_t k = 0; k < tray.size(); ++k) {
        if (!tray[k].shape) continue;
        auto& spots = fit.spots[k];
        // Three spots are enough, so a count of 3 means three or more. Hidden places are searched
        // as well, but only shown ones count for anyShownFits and the hint.
        for (int x = 0; x < kSide && spots.count < 3; ++x)
            for (int y = 0; y < kSide && spots.count < 3; ++y)
                if (Fits(board, *tray[k].shape, x, y))
                    spots.anchors[static_cast<size_t>(spots.count++)] = CellOf(x, y);
    }
    int fitting = 0, last = -1;
    for (size_t k = 0; k < tray.size(); ++k)
        if (tray[k].shown && fit.Fits(static_cast<int>(k))) {
            ++fitting;
            last = static_cast<int>(k);
        }
    fit.anyShownFits = fitting > 0;
    // The hint is given only when the move is forced: one shown shape fits, and it fits at one
    // anchor only.
    if (fitting == 1 && fit.spots[static_cast<size_t>(last)].count == 1) {
        Hint hint;
        hint.place = last;
        hint.anchor = fit.spots[static_cast<size_t>(last)].anchors[0];
        const Shape& shape = *tray[static_cast<size_t>(last)].shape;
        for (int i = 0; i < kFrame; ++i)
            for (int j = 0; j < kFrame; ++j) {
                if (!shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)]) continue;
                const int cx = XOf(hint.anchor) + i - 2, cy = YOf(hint.anchor) + j - 2;
                // Fits put every square on a free cell; a waiting cell's block still shows
                // and keeps the marker off it.
                if (!OnBoard(cx, cy) || Filled(board.at(cx, cy))) continue;
                hint.cells.push_back(CellOf(cx, cy));
            }
        fit.hint = std::move(hint);
    }
    return fit;
}

std::vector<int> CompletedLines(const BoardState& board, const Shape& shape, int x, int y) {
    std::vector<int> cells;
    // Fits has refused holes and occupied cells, so the at() below stays on the board, and a cell
    // found filled there merely still shows its old block.
    if (!OnBoard(x, y) || !Fits(board, shape, x, y)) return cells;
    // The shape's squares as if put down; a waiting cell is filled already.
    BoardState with = board;
    std::vector<int> squares;
    for (int i = 0; i < kFrame; ++i)
        for (int j = 0; j < kFrame; ++j) {
            if (!shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)]) continue;
            BoardCell& c = with.at(x + i - 2, y + j - 2);
            if (Filled(c)) continue;
            c.shown = true;
            squares.push_back(CellOf(x + i - 2, y + j - 2));
        }
    std::array<bool, kCells> seen{};
    std::array<uint8_t, 19> line{};
    for (int square : squares) {
        const size_t n = LinesThrough(with, XOf(square), YOf(square), line);
        // A row and a column, or lines found from several squares, can share cells; seen lets each
        // one into the result once.
        for (size_t k = 0; k < n; ++k)
            if (!seen[line[k]]) {
                seen[line[k]] = true;
                cells.push_back(line[k]);
            }
    }
    return cells;
}

void HideWaitingAround(BoardState& board, int x, int y) {
    for (int cx = x - 2; cx <= x + 2; ++cx)
        for (int cy = y - 2; cy <= y + 2; ++cy)
            if (OnBoard(cx, cy))
                if (BoardCell& c = board.at(cx, cy); c.waiting && !c.block) c.shown = false;
}

void TakeBlocksOff(BoardState& board) {
    for (BoardCell& c : board.cells) {
        c.block = false;
        c.shown = false;
    }
}

void TakeBlockOff(BoardState& board, int x, int y) {
    if (!OnBoard(x, y)) return;
    BoardCell& c = board.at(x, y);
    c.block = false;
    c.shown = false;
}

// Answers the same question as TestTray's anyShownFits, but stops at the first shown shape that
// fits and collects no spots.
bool TrayHasRoom(const BoardState& board, const Tray& tray) {
    for (const TrayPlace& place : tray)
        if (place.shape && place.shown && FitsAnywhere(board, *place.shape)) return true;
    return false;
}

GoalCounts& GoalCounts::operator+=(const GoalCounts& o) {
    score += o.score;
    doubles += o.doubles;
    ice += o.ice;
    dirt += o.dirt;
    for (size_t k = 0; k < blocks.size(); ++k) {
        blocks[k] += o.blocks[k];
        fruits[k] += o.fruits[k];
    }
    return *this;
}

// Picks the one count the goal asks for. A colour outside the table, or a goal type not listed
// here, gives 0.
int GoalCounts::Toward(const TargetModule& goal) const {
    const bool inTable = goal.color >= 0 && goal.color <= kColors;
    switch (goal.type) {
        case TGT_COLOR:
            return inTable ? blocks[static_cast<size_t>(goal.color)] : 0;
        case TGT_FRUIT:
            return inTable ? fruits[static_cast<size_t>(goal.color)] : 0;
        case TGT_DIRT:
            return dirt;
        case TGT_ICE:
            return ice;
        case TGT_DOUBLE:
            return doubles;
        default:
            return 0;
    }
}

// The bonus grows faster than the number of lines: two lines give 30, not 20. Counts outside 0 to
// 6 give 0.
int LineBonus(int lines) {
    static constexpr int kBonus[] = {0, 10, 30, 60, 100, 150, 250};
    return lines >= 0 && lines < 7 ? kBonus[lines] : 0;
}

// Turns an occupied cell into a waiting one and queues its step. It refuses empty cells and cells
// already waiting, so one cell is never queued twice at a time. shown is left on, so the cell
// still fills its lines until the step runs.
bool StartClear(BoardState& board, int cell, int ticks) {
    if (cell < 0 || cell >= kCells) return false;
    BoardCell& c = board.cells[static_cast<size_t>(cell)];
    if (!c.block || c.waiting) return false;
    c.block = false;
    c.waiting = true;
    c.refilled = false;
    // The delay is at least one tick, so even the first cell of a line runs after the current
    // tick. The order number settles which step goes first when several are due on the same tick.
    board.pending.push_back({board.now + std::max(1, ticks), board.TakeOrder(), cell});
    return true;
}

// A real bomb also makes the cell shown and occupied, even if it was empty, so that StartClear can
// take it later. Bomb::None only removes the bomb and leaves the block as it is.
void PlantBomb(BoardState& board, int cell, Bomb type) {
    if (cell < 0 || cell >= kCells) return;
    BoardCell& c = board.cells[static_cast<size_t>(cell)];
    if (type != Bomb::None) {
        c.shown = true;
        c.block = true;
    }
    c.bomb = type;
}

Placement Drop(BoardState& board, const HeldShape& held, int x, int y, Random& random) {
    Placement p;
    p.tick = board.now;
    p.anchor = OnBoard(x, y) ? CellOf(x, y) : 0;
    // A refused drop returns with placed false, before the board or the random numbers have been
    // touched.
    if (!OnBoard(x, y) || !Fits(board, held.shape, x, y)) return p;
    p.placed = true;
    int placed = 0;
    std::array<uint8_t, 19> line{};
    for (int i = 0; i < kFrame; ++i)
        for (int j = 0; j < kFrame; ++j) {
            if (!held.shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)]) continue;
            const int cx = x + i - 2, cy = y + j - 2;
            const int cell = CellOf(cx, cy);
            BoardCell& c = board.cells[static_cast<size_t>(cell)];
            c.shown = true;
            c.block = true;
            // Tells the step already queued for this cell that the block is a new one, so RunStep
            // leaves it in place.
            if (c.waiting) c.refilled = true;
            c.color = held.color;
            if (held.fruit[static_cast<size_t>(i)][static_cast<size_t>(j)]) {
                c.fruit = true;
                c.fruitColor = held.fruitColor;
            }
            ++placed;
            p.squares.push_back(cell);

            // Lines are tested after each square, with only the squares put down so far, so a line
            // is found once its last gap is filled. Cells queued by an earlier square are still
            // shown and keep counting, which lets a crossing line complete in the same drop.
            const size_t n = LinesThrough(board, cx, cy, line);
            if (n == 0) continue;
            LineClear done;
            done.square = cell;
            done.rowAndColumn = n > static_cast<size_t>(kSide);
            done.cells.assign(line.begin(), line.begin() + static_cast<long>(n));
            for (size_t k = 0; k < n; ++k) {
                // The delay grows with the place in the nearest-first order, so the clear spreads
                // out from the square: entry 3 is due 3 * kStaggerTicks from now. No step runs
                // inside this loop, so a bomb turned on the next line is already turned when its
                // cell's step comes.
                StartClear(board, line[k], kStaggerTicks * static_cast<int>(k));
                TurnAcross(board, line, n, k, p);
            }
            // Picks coin cells at random without repeats. It must come after the clear loop, since
            // shuffling destroys the order that the delays and TurnAcross rely on; done.cells
            // already holds a copy of that order.
            Shuffle(line.data(), n, random);
            done.coinCount = static_cast<int>(std::min<size_t>(2, n));
            for (int c2 = 0; c2 < done.coinCount; ++c2)
                done.coins[static_cast<size_t>(c2)] = line[static_cast<size_t>(c2)];
            p.coins += done.coinCount;
            p.lineCount += done.rowAndColumn ? 2 : 1;
            p.lines.push_back(std::move(done));
        }

    if (p.lineCount >= 2) ++p.counts.doubles;
    p.popup = placed + LineBonus(p.lineCount);
    // The squares count twice in the score, once here and once within popup. Four squares
    // completing two lines give a popup of 4 + 30 = 34 and a score of 38.
    p.counts.score = placed + p.popup;

    if (p.lineCount >= 2) {
        // Bonus bombs land outside the anchor's row and column; the search never takes the
        // list's last cell.
        Shuffle(board.cellOrder.data(), board.cellOrder.size(), random);
        size_t at = 0;
        const size_t all = board.cellOrder.size();
        // One bomb fewer than lines: three lines plant two. at only moves forward through the
        // shuffled list, so no cell is picked twice in one drop.
        for (int b = 0; b < p.lineCount - 1; ++b) {
            while (at + 1 < all && (XOf(board.cellOrder[at]) == x || YOf(board.cellOrder[at]) == y))
                ++at;
            if (at + 1 >= all) break;
            const Bomb type = random.Range(0, 100) < 51 ? Bomb::Vertical : Bomb::Horizontal;
            PlantBomb(board, board.cellOrder[at], type);
            p.bombs.push_back({board.cellOrder[at], type});
            ++at;
        }
    }
    return p;
}

// Runs the earliest step due by until, or returns nothing and leaves the clock alone. The queue is
// not kept sorted, so it is searched in full each time.
std::optional<ClearStep> NextStep(BoardState& board, int64_t until) {
    auto& pending = board.pending;
    auto first = pending.end();
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (it->due <= until && (first == pending.end() || it->due < first->due ||
                                 (it->due == first->due && it->order < first->order)))
            first = it;
    if (first == pending.end()) return std::nullopt;
    // Copied before the erase, because the entry is gone afterwards and RunStep may add to the
    // same queue.
    const PendingStep due = *first;
    pending.erase(first);
    // The clock moves to the step's due tick first, so that cells its bomb reaches are delayed
    // from that moment. It never runs backwards.
    board.now = std::max(board.now, due.due);
    return RunStep(board, due.cell);
}

// Steps queued along the way also run if they are due by tick. The clock then moves on to tick:
// with steps due at 12 and 18 and tick 20, it ends at 20.
void RunUntil(BoardState& board, int64_t tick, std::vector<ClearStep>* steps) {
    while (auto step = NextStep(board, tick))
        if (steps) steps->push_back(*step);
    board.now = std::max(board.now, tick);
}

void Settle(BoardState& board, Placement& placement) {
    // Without a time limit this runs until the queue is empty, and the clock stops at the last
    // step, not at the limit. Steps left over from earlier drops run here too and are counted for
    // this placement.
    while (auto step = NextStep(board, INT64_MAX)) {
        placement.counts += step->counts;
        placement.steps.push_back(*step);
    }
}

Placement Place(BoardState& board, const HeldShape& held, int x, int y, Random& random) {
    Placement p = Drop(board, held, x, y, random);
    Settle(board, p);
    return p;
}

bool Settled(const BoardState& board) {
    return board.pending.empty();
}

// Covers only what is queued now; a bomb among these steps can still queue later ones. With an
// empty queue it is the current tick.
int64_t LastDue(const BoardState& board) {
    int64_t last = board.now;
    for (const PendingStep& s : board.pending) last = std::max(last, s.due);
    return last;
}

}  // namespace tf::rules
