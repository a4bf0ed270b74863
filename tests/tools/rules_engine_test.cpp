// The checker's two engines play the same seeded games to the same end: the board's rules
// alone must come to what the real scenes come to, on every kind of goal the levels have.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "levelcheck/level_game.h"
#include "levelcheck/rules_game.h"
#include "support/test_world.h"

namespace tf::testing {
namespace {

using levelcheck::BotKind;
using levelcheck::GameRecord;

// Two shipped levels per goal kind, an early and a late one: ice levels bring ice under the
// blocks, late levels bombs from two-line clears and long games.
struct GoalLevels {
    const char* goal;
    int levels[2];
};
constexpr GoalLevels kLevels[] = {
    {"score", {1, 60}},  {"colour", {9, 83}}, {"dirt", {17, 82}},  {"double", {25, 93}},
    {"fruit", {32, 85}}, {"ice", {41, 94}},   {"combo", {54, 73}},
};
constexpr int kRuns = 2;
// Games whose seeds reach a rarer moment of the board, found by playing every level many
// times: here a bonus bomb lands on a cell waiting for its clear step, which so holds a block
// again, and the bot moves before that cell's step has come.
struct OneGame {
    int level;
    BotKind bot;
    int run;
};
constexpr OneGame kRareGames[] = {{59, BotKind::Greedy, 3}};

std::string Describe(const GameRecord& r) {
    return std::string(r.won     ? "won"
                       : r.stuck ? "stuck"
                                 : "lost") +
           " moves left " + std::to_string(r.movesLeft) + " used " + std::to_string(r.movesUsed) +
           " score " + std::to_string(r.score) + " goal " + std::to_string(r.targetCount) + "/" +
           std::to_string(r.targetAmount);
}

TEST(RulesEngine, PlaysTheScenesGamesOnEveryGoal) {
    std::vector<OneGame> games(std::begin(kRareGames), std::end(kRareGames));
    for (const GoalLevels& g : kLevels)
        for (int level : g.levels)
            for (BotKind bot : {BotKind::Greedy, BotKind::Random})
                for (int run = 0; run < kRuns; ++run) games.push_back({level, bot, run});

    std::vector<GameRecord> rules;
    {
        levelcheck::RulesWorld world({ShippedAssets()});
        for (const OneGame& g : games)
            rules.push_back(
                world.Play(g.level, g.bot, levelcheck::GameSeed(g.level, g.run), g.run));
    }
    levelcheck::CheckWorld scenes({ShippedAssets()});
    int wins = 0;
    for (size_t k = 0; k < games.size(); ++k) {
        const OneGame& g = games[k];
        const GameRecord s =
            scenes.Play(g.level, g.bot, levelcheck::GameSeed(g.level, g.run), g.run);
        const GameRecord& r = rules[k];
        SCOPED_TRACE(::testing::Message()
                     << "level " << g.level << " " << BotName(g.bot) << " run " << g.run
                     << ": scenes " << Describe(s) << "; rules " << Describe(r));
        ASSERT_FALSE(s.stuck);
        EXPECT_EQ(s.misplaced, 0);
        EXPECT_EQ(r.won, s.won);
        EXPECT_EQ(r.movesLeft, s.movesLeft);
        EXPECT_EQ(r.score, s.score);
        EXPECT_EQ(r.movesUsed, s.movesUsed);
        EXPECT_EQ(r.targetCount, s.targetCount);
        EXPECT_EQ(r.stuck, s.stuck);
        EXPECT_EQ(r.moves, s.moves);
        EXPECT_EQ(r.targetType, s.targetType);
        EXPECT_EQ(r.targetAmount, s.targetAmount);
        wins += s.won ? 1 : 0;
    }
    // The table must hold wins and losses both, or it compares only one kind of ending.
    EXPECT_GT(wins, 0);
    EXPECT_LT(wins, static_cast<int>(games.size()));
}

}  // namespace
}  // namespace tf::testing
