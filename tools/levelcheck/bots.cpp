/*
 * Lists the placements a tray allows and picks one, by estimated value or by a uniform draw. Both
 * pickers start from LegalMoves, so they choose from the same list and return nothing when it is
 * empty. For the greedy choice Evaluate works out the board after the drop as bit masks and adds
 * up goal progress, lines and remaining room; the highest sum wins. The view is only read, and the
 * line masks are built once and kept.
 */
#include "levelcheck/bots.h"

#include <algorithm>

namespace tf::levelcheck {
namespace {

// The values match the indexes of kGoalNames in checker.cpp, so both must keep the same order.
constexpr int kGoalCombo = 0, kGoalFruit = 1, kGoalDirt = 2, kGoalDouble = 3, kGoalScore = 4,
              kGoalIce = 5, kGoalColor = 6;

int Count(Mask m) {
    return __builtin_popcountll(static_cast<uint64_t>(m)) +
           __builtin_popcountll(static_cast<uint64_t>(m >> 64));
}

bool Has(Mask m, int cell) {
    return ((m >> cell) & 1) != 0;
}

Mask RowMask(int y) {
    Mask m = 0;
    for (int x = 0; x < kSide; ++x) m |= Bit(x, y);
    return m;
}
Mask ColumnMask(int x) {
    Mask m = 0;
    for (int y = 0; y < kSide; ++y) m |= Bit(x, y);
    return m;
}

struct Lines {
    std::array<Mask, kSide> rows, columns;
    Lines() {
        for (int k = 0; k < kSide; ++k) {
            rows[static_cast<size_t>(k)] = RowMask(k);
            columns[static_cast<size_t>(k)] = ColumnMask(k);
        }
    }
};
const Lines& AllLines() {
    static const Lines lines;
    return lines;
}

// The line bonus of a placement by lines completed, as the board scores it.
int LineBonus(int n) {
    static constexpr std::array<int, 7> kBonus{0, 10, 30, 60, 100, 150, 250};
    return n >= 0 && n < 7 ? kBonus[static_cast<size_t>(n)] : 0;
}

// Whether a solid w×h block fits anywhere on the board.
bool BlockFits(Mask blocked, int w, int h) {
    // The block is built in the corner and shifted into place. The loop bounds prevent wrapping: a
    // 5×1 block at x = 6 would take cell 10, in the next row.
    Mask block = 0;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) block |= Bit(i, j);
    for (int y = 0; y + h <= kSide; ++y)
        for (int x = 0; x + w <= kSide; ++x)
            if ((blocked & (block << (x + kSide * y))) == 0) return true;
    return false;
}

bool FitsSomewhere(const BoardView::Shape& shape, Mask blocked) {
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            if (auto m = Footprint(shape, x, y); m && (*m & blocked) == 0) return true;
    return false;
}

// How open a board is for the shapes to come: empty cells that touch filled ones or the edge
// make it ragged, single enclosed holes take only the smallest shapes.
double Openness(Mask blocked) {
    // The edge closes a side but adds nothing to ragged. An empty corner cell with both neighbours
    // filled has closed = 4 and ragged = 2, so it costs 0.7 + 3 = 3.7.
    int ragged = 0, holes = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (Has(blocked, x + kSide * y)) continue;
            int closed = 0;
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                const bool off = nx[k] < 0 || nx[k] >= kSide || ny[k] < 0 || ny[k] >= kSide;
                if (off || Has(blocked, nx[k] + kSide * ny[k])) ++closed;
                if (!off && Has(blocked, nx[k] + kSide * ny[k])) ++ragged;
            }
            if (closed == 4) ++holes;
        }
    double value = -0.35 * ragged - 3.0 * holes;
    if (BlockFits(blocked, 3, 3)) value += 6;
    if (BlockFits(blocked, 5, 1)) value += 3;
    if (BlockFits(blocked, 1, 5)) value += 3;
    return value;
}

}  // namespace

std::optional<Mask> Footprint(const BoardView::Shape& shape, int x, int y) {
    Mask m = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            if (!shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)]) continue;
            // Index 2 is the frame's centre. The frame may hang over the edge but its squares may
            // not: at x = 0 a square at i = 1 lands on -1.
            const int cx = x + i - 2, cy = y + j - 2;
            if (cx < 0 || cx >= kSide || cy < 0 || cy >= kSide) return std::nullopt;
            m |= Bit(cx, cy);
        }
    return m;
}

// The order, tray place then x then y, matters: GreedyMove keeps the first of equal moves and
// RandomMove draws an index, so reordering can change a game played from the same seed.
std::vector<Move> LegalMoves(const BoardView& view) {
    std::vector<Move> moves;
    for (int k = 0; k < 3; ++k) {
        const auto& shape = view.tray[static_cast<size_t>(k)];
        if (!shape.pickable) continue;
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                if (auto m = Footprint(shape, x, y); m && *m != 0 && (*m & view.blocked) == 0)
                    moves.push_back({k, x, y});
    }
    return moves;
}

namespace {

// The move must come from LegalMoves, since its footprint is used without a check.
double Evaluate(const BoardView& view, const Move& move) {
    const auto& shape = view.tray[static_cast<size_t>(move.shape)];
    const Mask placed = *Footprint(shape, move.x, move.y);
    const Mask filled = view.blocked | placed;
    Mask cleared = 0;
    int lines = 0;
    for (int k = 0; k < kSide; ++k) {
        for (Mask line :
             {AllLines().rows[static_cast<size_t>(k)], AllLines().columns[static_cast<size_t>(k)]})
            if ((filled & line) == line) {
                cleared |= line;
                ++lines;
            }
    }
    // Holes are part of blocked, so they count as filled when a line is tested, but they must stay
    // blocked after the clear.
    cleared &= ~view.blank;
    // What each board cell holds after the placement: the shape's colour and fruit on its own.
    auto colorAt = [&](int c) { return Has(placed, c) ? shape.color : view.color[c]; };
    // Footprint in reverse: for a move to [4, 7], cell 75 is [5, 7] and maps to i = 3, j = 2. A
    // fruit on the shape counts as the goal's colour.
    auto fruitAt = [&](int c) {
        if (!Has(placed, c)) return view.fruit[static_cast<size_t>(c)];
        const int i = c % kSide - move.x + 2, j = c / kSide - move.y + 2;
        return shape.fruits[static_cast<size_t>(i)][static_cast<size_t>(j)] ? view.goalColor : 0;
    };
    Mask stays = 0;  // cleared squares that keep their block under remaining ice
    double progress = 0, lean = 0;
    const int squares = Count(placed);
    for (int c = 0; c < kCells; ++c) {
        const bool gone = Has(cleared, c);
        if (gone && view.ice[static_cast<size_t>(c)] > 1) stays |= Mask{1} << c;
        bool wanted = false;
        double worth = 0;
        switch (view.goalType) {
            case kGoalColor:
                wanted = Has(filled, c) && colorAt(c) == view.goalColor;
                worth = 1;
                break;
            case kGoalFruit:
                wanted = fruitAt(c) == view.goalColor && view.goalColor != 0;
                worth = 1;
                break;
            case kGoalDirt:
                wanted = view.dirt[static_cast<size_t>(c)] > 0;
                worth = view.dirt[static_cast<size_t>(c)] == 1 ? 1 : 0.5;
                // Covering dirt earns a little even if no line clears; dirt under an empty cell
                // gets no lean below.
                if (wanted && Has(placed, c)) progress += 0.1;
                if (!Has(filled, c)) wanted = false;
                break;
            case kGoalIce:
                wanted = view.ice[static_cast<size_t>(c)] > 0;
                worth = view.ice[static_cast<size_t>(c)] == 1 ? 1 : 0.5;
                break;
            default:
                break;
        }
        if (!wanted) continue;
        if (gone) {
            progress += worth;
            continue;
        }
        // A goal square in a nearly full line is about to count.
        const int x = c % kSide, y = c / kSide;
        const int row = Count(filled & AllLines().rows[static_cast<size_t>(y)]);
        const int column = Count(filled & AllLines().columns[static_cast<size_t>(x)]);
        const int best = std::max(row, column);
        // Squaring favours lines close to full: 9 filled cells add 0.81, 5 add 0.25.
        lean += best * best / 100.0;
    }
    // These goals depend on the whole placement, so progress is set here, not summed per cell.
    // Four squares and one line give (8 + 10) / 10 = 1.8 for a score goal; no line at combo 3
    // gives -1.8.
    switch (view.goalType) {
        case kGoalScore:
            progress = (2 * squares + LineBonus(lines)) / 10.0;
            break;
        case kGoalDouble:
            progress = lines >= 2 ? 1 + 0.2 * (lines - 2) : 0;
            break;
        case kGoalCombo:
            progress = lines > 0 ? 1 : -0.6 * view.combo;
            break;
        default:
            break;
    }
    const Mask after = filled & ~(cleared & ~stays);
    double value = 12 * progress + 0.8 * lean + 2.5 * lines + Openness(after);
    // The other shapes of the tray must still have somewhere to go.
    for (int k = 0; k < 3; ++k) {
        const auto& other = view.tray[static_cast<size_t>(k)];
        // Tested after the clear, so room the move opens counts. A stranded shape costs as much as
        // five units of progress (5 × 12).
        if (k != move.shape && other.pickable && !FitsSomewhere(other, after)) value -= 60;
    }
    return value;
}

}  // namespace

std::optional<Move> GreedyMove(const BoardView& view) {
    std::optional<Move> best;
    double bestValue = 0;
    for (const Move& m : LegalMoves(view)) {
        const double v = Evaluate(view, m);
        // Values can be negative, so the first move is taken whatever its value; the strict
        // comparison then keeps the earliest of equals.
        if (!best || v > bestValue) {
            best = m;
            bestValue = v;
        }
    }
    return best;
}

std::optional<Move> RandomMove(const BoardView& view, std::mt19937_64& rng) {
    const std::vector<Move> moves = LegalMoves(view);
    // Without this, size() - 1 would wrap round to the largest size_t. The draw is over
    // placements, so a shape that fits in more cells is likelier to be picked.
    if (moves.empty()) return std::nullopt;
    std::uniform_int_distribution<size_t> pick(0, moves.size() - 1);
    return moves[pick(rng)];
}

}  // namespace tf::levelcheck
