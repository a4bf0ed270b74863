#pragma once
// One checker world: the real scenes on the headless backend in fast-forward, started once,
// in which a bot plays whole games on one level after another. Each game starts from the
// same fresh progress record with its own seed, so its outcome depends on nothing else; the
// record lives in memory only and is never stored.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tf {
class Engine;
class GameSession;
}  // namespace tf

namespace tf::levelcheck {

enum class BotKind { Greedy = 0, Random = 1 };
const char* BotName(BotKind bot);

// What one game came to.
struct GameRecord {
    int level = 0;
    BotKind bot = BotKind::Greedy;
    int run = 0;
    uint64_t seed = 0;
    bool won = false;
    int moves = 0;      // the level's moves
    int movesLeft = 0;  // at the moment of the win
    int movesUsed = 0;  // placements made
    int score = 0;
    int targetCount = 0;
    int targetAmount = 0;
    int targetType = 0;
    bool tutorial = false;
    int misplaced = 0;   // drops the game refused: a fault of the bot, reported
    bool stuck = false;  // the game neither ended nor let the bot move
    int64_t frames = 0;  // engine frames the game took
};

// The seed of game `run` on `level`: both bots meet the same trays at the start.
uint64_t GameSeed(int level, int run);

class CheckWorld {
  public:
    // Starts the game on the assets folders (the first that holds a file wins) and plays
    // through start-up to the home scene.
    explicit CheckWorld(std::vector<std::filesystem::path> assets, bool fastForward = true);
    ~CheckWorld();
    CheckWorld(const CheckWorld&) = delete;
    CheckWorld& operator=(const CheckWorld&) = delete;

    // Plays one game of `level` with `bot` and seed `seed`, to its win or loss.
    GameRecord Play(int level, BotKind bot, uint64_t seed, int run = 0);

    Engine& engine();

    static constexpr double kFrame = 1.0 / 60.0;

  private:
    struct State;
    std::unique_ptr<State> state_;
    std::unique_ptr<GameSession> session_;
};

}  // namespace tf::levelcheck
