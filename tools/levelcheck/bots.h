#pragma once
// The two bots. Each reads the board, the tray and the goal the way a player sees them (a
// snapshot taken from the play scene) and names the tray shape and the board cell to drag it
// to; the game itself then carries the drag out under its own rules.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace tf::levelcheck {

constexpr int kSide = 10;
constexpr int kCells = kSide * kSide;
using Mask = unsigned __int128;  // one bit per board cell, bit x + 10·y

inline Mask Bit(int x, int y) {
    return Mask{1} << (x + kSide * y);
}

// What the player sees of one game at rest.
struct BoardView {
    Mask blocked = 0;  // holds a square or is a hole
    Mask blank = 0;
    std::array<int, kCells> color{};  // recorded colour of the square (0: none)
    std::array<int, kCells> fruit{};  // fruit colour (0: none)
    std::array<int, kCells> dirt{};   // dirt layers
    std::array<int, kCells> ice{};    // ice layers
    struct Shape {
        bool pickable = false;  // shown in the tray and not dimmed
        int id = 0;
        int color = 0;
        std::array<std::array<bool, 5>, 5> squares{};  // [i][j] as the pool has it
        std::array<std::array<bool, 5>, 5> fruits{};
    };
    std::array<Shape, 3> tray;
    int goalType = 0;
    int goalAmount = 0;
    int goalColor = 0;
    int goalCount = 0;
    int combo = 0;
    int movesLeft = 0;
};

struct Move {
    int shape = 0;  // tray place 0–2
    int x = 0, y = 0;
};

// The squares of a shape with its frame centre on [x, y], or nothing when one is off the board.
std::optional<Mask> Footprint(const BoardView::Shape& shape, int x, int y);
// Every placement the rules allow on the board as it stands, tray place by place.
std::vector<Move> LegalMoves(const BoardView& view);

// For every tray shape and every cell where it fits: the goal progress, the lines cleared and
// how open the board stays for the next shapes; the best one.
std::optional<Move> GreedyMove(const BoardView& view);
// A uniformly random legal placement.
std::optional<Move> RandomMove(const BoardView& view, std::mt19937_64& rng);

}  // namespace tf::levelcheck
