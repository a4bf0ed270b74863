#pragma once
// The checker's games on the board's rules alone: no scene, no frame, no picture. A game runs
// on the board's clock and keeps the play scene's own timing where it decides anything (the
// tray's fit test 0.45 s after a drop, the lose sequence's waits, the bot's moment to move) and
// its random draws in the scene's order, so that a seed plays the very game the scenes play.
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "data/level_records.h"
#include "levelcheck/level_game.h"

namespace tf::levelcheck {

class RulesWorld {
  public:
    // Reads the shape pool and every level from the assets folders (the first that holds a
    // file wins). Uses the game's store while it reads, so build it while no CheckWorld lives.
    explicit RulesWorld(std::vector<std::filesystem::path> assets);

    // Plays one game of `level` with `bot` and seed `seed`, to its win or loss.
    GameRecord Play(int level, BotKind bot, uint64_t seed, int run = 0);

  private:
    std::vector<BlockModule> pool_;
    std::map<int, LevelDataModule> levels_;
    std::vector<int> unreadable_;  // levels whose resource exists but does not read
};

}  // namespace tf::levelcheck
