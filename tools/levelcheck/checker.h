#pragma once
// The level checker: plays every level many times with both bots, spread over worker
// processes (the game keeps one store per process), and writes what it found.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levelcheck/level_game.h"

namespace tf::levelcheck {

// What plays the games: the board's rules alone (fast), or the real scenes frame by frame on
// the headless backend (what the rules are held to).
enum class EngineKind { Rules = 0, Scenes = 1 };
const char* EngineName(EngineKind engine);

struct CheckOptions {
    int firstLevel = 1;
    int lastLevel = 99;
    int runs = 200;
    int jobs = 0;  // 0: one per core
    EngineKind engine = EngineKind::Rules;
    std::vector<std::filesystem::path> assets;  // the first folder that holds a file wins
    std::filesystem::path out = "levelcheck";
    bool progress = true;  // the progress bar on standard error
    bool plot = true;      // curve.png through the plot script
};

class RulesWorld;

// One worker's games on the engine of its choice.
class Player {
  public:
    Player(EngineKind engine, const std::vector<std::filesystem::path>& assets);
    ~Player();
    GameRecord Play(int level, BotKind bot, int run);

  private:
    std::unique_ptr<CheckWorld> scenes_;
    std::unique_ptr<RulesWorld> rules_;
};

// Plays every game of the options, in worker processes when jobs > 1, and returns the records
// in level, bot, run order whatever the number of workers.
std::vector<GameRecord> PlayAll(const CheckOptions& options);

// The report of a set of games: per level and bot, runs, win rate, moves left at a win,
// median score and the goal progress of lost games, with the balance bands checked.
nlohmann::ordered_json BuildReport(const std::vector<GameRecord>& games, int runs);
// The same as a table for a designer.
std::string ReportMarkdown(const nlohmann::ordered_json& report);

// Plays, writes report.json, report.md and curve.png into options.out. Returns the exit code.
int RunChecker(const CheckOptions& options);

}  // namespace tf::levelcheck
