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

struct Edges {
    Mask board = 0, column0 = 0, column9 = 0, row0 = 0, row9 = 0;
    Edges() {
        for (int k = 0; k < kSide; ++k) {
            column0 |= Bit(0, k);
            column9 |= Bit(kSide - 1, k);
            row0 |= Bit(k, 0);
            row9 |= Bit(k, kSide - 1);
        }
        for (int c = 0; c < kCells; ++c) board |= Mask{1} << c;
    }
};
const Edges& AllEdges() {
    static const Edges edges;
    return edges;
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

// Every footprint of each tray shape that lies wholly on the board, anchors x outer and y
// inner: worked out once per look at the board, as every candidate move tests the others.
struct Footprints {
    struct Spot {
        int x, y;
        Mask squares;
        Mask fruits;  // the squares that carry a fruit
    };
    std::array<std::vector<Spot>, 3> spots;
    explicit Footprints(const BoardView& view) {
        for (size_t k = 0; k < 3; ++k) {
            const auto& shape = view.tray[k];
            if (!shape.pickable) continue;
            for (int x = 0; x < kSide; ++x)
                for (int y = 0; y < kSide; ++y) {
                    const auto m = Footprint(shape, x, y);
                    if (!m) continue;
                    Mask fruits = 0;
                    for (int i = 0; i < 5; ++i)
                        for (int j = 0; j < 5; ++j)
                            if (shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)] &&
                                shape.fruits[static_cast<size_t>(i)][static_cast<size_t>(j)])
                                fruits |= Bit(x + i - 2, y + j - 2);
                    spots[k].push_back({x, y, *m, fruits});
                }
        }
    }
    bool FitsSomewhere(size_t shape, Mask blocked) const {
        for (const Spot& s : spots[shape])
            if ((s.squares & blocked) == 0) return true;
        return false;
    }
};

// How open a board is for the shapes to come: empty cells that touch filled ones or the edge
// make it ragged, single enclosed holes take only the smallest shapes. Counted for all cells
// at once: each direction's neighbour as the board shifted by one cell.
double Openness(Mask blocked) {
    const Edges& e = AllEdges();
    const Mask empty = ~blocked & e.board;
    const Mask left = (blocked << 1) & ~e.column0, right = (blocked >> 1) & ~e.column9;
    const Mask up = (blocked << kSide) & e.board, down = blocked >> kSide;
    const int ragged =
        Count(empty & left) + Count(empty & right) + Count(empty & up) + Count(empty & down);
    const int holes =
        Count(empty & (left | e.column0) & (right | e.column9) & (up | e.row0) & (down | e.row9));
    double value = -0.35 * ragged - 3.0 * holes;
    if (BlockFits(blocked, 3, 3)) value += 6;
    if (BlockFits(blocked, 5, 1)) value += 3;
    if (BlockFits(blocked, 1, 5)) value += 3;
    return value;
}

// What the goal looks at on the board as it stands, worked out once per look.
struct GoalCells {
    Mask color = 0;  // cells whose recorded colour is the goal's
    Mask fruit = 0;  // cells with a fruit of the goal's colour
    Mask dirt = 0, ice = 0;
    Mask thickIce = 0;  // two layers or more: a cleared block stays
    explicit GoalCells(const BoardView& view) {
        for (int c = 0; c < kCells; ++c) {
            const size_t k = static_cast<size_t>(c);
            const Mask bit = Mask{1} << c;
            if (view.color[k] == view.goalColor) color |= bit;
            if (view.fruit[k] == view.goalColor) fruit |= bit;
            if (view.dirt[k] > 0) dirt |= bit;
            if (view.ice[k] > 0) ice |= bit;
            if (view.ice[k] > 1) thickIce |= bit;
        }
    }
};

int LowestCell(Mask m) {
    const auto low = static_cast<uint64_t>(m);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(m >> 64));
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

namespace {

// A legal move with the squares it puts down.
struct Candidate {
    Move move;
    Mask placed;
    Mask fruits;
};

std::vector<Candidate> Candidates(const BoardView& view, const Footprints& footprints) {
    std::vector<Candidate> moves;
    for (int k = 0; k < 3; ++k)
        for (const Footprints::Spot& s : footprints.spots[static_cast<size_t>(k)])
            if (s.squares != 0 && (s.squares & view.blocked) == 0)
                moves.push_back({{k, s.x, s.y}, s.squares, s.fruits});
    return moves;
}

}  // namespace

std::vector<Move> LegalMoves(const BoardView& view) {
    std::vector<Move> moves;
    for (const Candidate& c : Candidates(view, Footprints(view))) moves.push_back(c.move);
    return moves;
}

namespace {

double Evaluate(const BoardView& view, const Footprints& footprints, const GoalCells& goal,
                const Candidate& candidate) {
    const Move& move = candidate.move;
    const auto& shape = view.tray[static_cast<size_t>(move.shape)];
    const Mask placed = candidate.placed;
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
    cleared &= ~view.blank;
    const Mask stays = cleared & goal.thickIce;  // cleared squares that keep their block under ice
    // The goal squares after the placement, the shape's colour and fruit on its own squares;
    // they are visited in cell order, so the sums come out the same whatever is left out.
    Mask wanted = 0;
    switch (view.goalType) {
        case kGoalColor:
            wanted =
                filled & ((shape.color == view.goalColor ? placed : 0) | (goal.color & ~placed));
            break;
        case kGoalFruit:
            if (view.goalColor != 0) wanted = (goal.fruit & ~placed) | candidate.fruits;
            break;
        case kGoalDirt:
            wanted = goal.dirt;
            break;
        case kGoalIce:
            wanted = goal.ice;
            break;
        default:
            break;
    }
    double progress = 0, lean = 0;
    const int squares = Count(placed);
    for (Mask m = wanted; m != 0; m &= m - 1) {
        const int c = LowestCell(m);
        const size_t k = static_cast<size_t>(c);
        double worth = 1;
        if (view.goalType == kGoalDirt) {
            worth = view.dirt[k] == 1 ? 1 : 0.5;
            if (Has(placed, c)) progress += 0.1;
            if (!Has(filled, c)) continue;
        } else if (view.goalType == kGoalIce) {
            worth = view.ice[k] == 1 ? 1 : 0.5;
        }
        if (Has(cleared, c)) {
            progress += worth;
            continue;
        }
        // A goal square in a nearly full line is about to count.
        const int x = c % kSide, y = c / kSide;
        const int row = Count(filled & AllLines().rows[static_cast<size_t>(y)]);
        const int column = Count(filled & AllLines().columns[static_cast<size_t>(x)]);
        const int best = std::max(row, column);
        lean += best * best / 100.0;
    }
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
        if (k != move.shape && other.pickable &&
            !footprints.FitsSomewhere(static_cast<size_t>(k), after))
            value -= 60;
    }
    return value;
}

}  // namespace

std::optional<Move> GreedyMove(const BoardView& view) {
    const Footprints footprints(view);
    const GoalCells goal(view);
    std::optional<Move> best;
    double bestValue = 0;
    for (const Candidate& c : Candidates(view, footprints)) {
        const double v = Evaluate(view, footprints, goal, c);
        if (!best || v > bestValue) {
            best = c.move;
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
