// The level checker on tiny levels whose answer is known, its report's repeatability, a scene
// ending under the bot, and the engine's fast-forward against frame-by-frame play of whole games.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "data/level_records.h"
#include "levelcheck/checker.h"
#include "levelcheck/level_game.h"
#include "platform/engine.h"
#include "platform/key_value_store.h"
#include "support/test_world.h"

namespace tf::testing {
namespace {

using levelcheck::BotKind;
using Json = nlohmann::json;

const std::string kSquare = "00000,00000,00100_1_1";

Json Level(int moves, int goal, int amount, Json elements = Json::array()) {
    return Json{{"elements", std::move(elements)},
                {"targets", Json::array({Json{{"type", goal}, {"amount", amount}, {"color", 0}}})},
                {"moves", moves}};
}

// An assets overlay of tiny levels 1–3 over the shipped assets, with a one-square pool:
//   1: a score of 2, which the first square placed anywhere makes;
//   2: a dirt goal on a board without dirt, which nothing can reach;
//   3: one move to clear two lines at once, which only the cell where a nearly full row and
//      a nearly full column cross can do.
class TinyLevels : public ::testing::Test {
  protected:
    void SetUp() override {
        overlay_ = MakeTempFolder("levelcheck");
        Write("BlockData.json", Json{{"blockData", {kSquare}}});
        Write("LevelMap/Level_1.json", Level(5, TGT_SCORE, 2));
        Write("LevelMap/Level_2.json", Level(3, TGT_DIRT, 3));
        Json cross = Json::array();
        for (int k = 0; k < 10; ++k) {
            if (k == 6) continue;
            cross.push_back(Json{{"type", ET_FILL}, {"x", k}, {"y", 3}, {"color", 2}});
        }
        for (int k = 0; k < 10; ++k) {
            if (k == 3) continue;
            cross.push_back(Json{{"type", ET_FILL}, {"x", 6}, {"y", k}, {"color", 2}});
        }
        Write("LevelMap/Level_3.json", Level(1, TGT_DOUBLE, 1, cross));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(overlay_, ec);
    }
    void Write(const std::string& relative, const Json& content) {
        const auto file = overlay_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content.dump();
    }
    levelcheck::CheckOptions Options(int runs, int jobs) {
        levelcheck::CheckOptions o;
        o.firstLevel = 1;
        o.lastLevel = 3;
        o.runs = runs;
        o.jobs = jobs;
        o.assets = {overlay_, ShippedAssets()};
        o.progress = false;
        o.plot = false;
        return o;
    }
    std::filesystem::path overlay_;
};

TEST_F(TinyLevels, BotsWinTheWinnableAndLoseTheHopeless) {
    const auto games = levelcheck::PlayAll(Options(4, 1));
    ASSERT_EQ(games.size(), 3u * 2 * 4);
    for (const auto& g : games) {
        SCOPED_TRACE(::testing::Message()
                     << "level " << g.level << " " << BotName(g.bot) << " run " << g.run);
        EXPECT_FALSE(g.stuck);
        EXPECT_EQ(g.misplaced, 0);
        switch (g.level) {
            case 1:
                EXPECT_TRUE(g.won);
                EXPECT_EQ(g.movesUsed, 1);
                break;
            case 2:
                EXPECT_FALSE(g.won);
                EXPECT_EQ(g.movesUsed, 3);
                EXPECT_EQ(g.targetCount, 0);
                break;
            case 3:
                if (g.bot == BotKind::Greedy) {
                    EXPECT_TRUE(g.won);
                }
                break;
        }
    }
    const auto report = levelcheck::BuildReport(games, 4);
    EXPECT_EQ(report["levels"][0]["bots"]["greedy"]["winRate"], 1.0);
    EXPECT_EQ(report["levels"][1]["bots"]["random"]["winRate"], 0.0);
    EXPECT_EQ(report["levels"][1]["bots"]["greedy"]["lostGoalProgressMedian"], 0.0);
    EXPECT_EQ(report["levels"][2]["bots"]["greedy"]["winRate"], 1.0);
}

// Each game has its own seed, so the report is the same however the games are shared out.
TEST_F(TinyLevels, SameSeedsSameReportWithOneOrTwoWorkers) {
    const auto one = levelcheck::BuildReport(levelcheck::PlayAll(Options(3, 1)), 3);
    const auto two = levelcheck::BuildReport(levelcheck::PlayAll(Options(3, 2)), 3);
    EXPECT_EQ(one.dump(), two.dump());
    EXPECT_NE(levelcheck::ReportMarkdown(one).find("| 3 | double | 1 | 1 | 100.0% |"),
              std::string::npos);
}

// Ends the play scene at the first press on its board, as a scene change under the bot would.
class SceneEnder : public Behaviour {
  public:
    bool armed = true;
    void Update() override {
        GameplayControl* game = GameplayControl::instance.get();
        const bool goalShown = game && game->targetPopup && game->targetPopup->activeInHierarchy();
        if (armed && game && !goalShown && engine().input().pressedThisFrame()) {
            armed = false;
            engine().LoadScene("scn_home");
        }
    }
};

// The checker keeps the board, its camera and the game across the frames of a drag; the scene
// ending mid-drag takes them all, and the checker must notice rather than reach into them.
TEST_F(TinyLevels, TheSceneEndingMidDragLosesTheGameAndTheWorldPlaysOn) {
    levelcheck::CheckWorld world({overlay_, ShippedAssets()});
    GameObject* holder = world.engine().CreateObject("sceneEnder");
    world.engine().DontDestroyOnLoad(holder);
    const Ref<SceneEnder> ender = holder->AddComponent<SceneEnder>();
    const auto cut = world.Play(1, BotKind::Greedy, levelcheck::GameSeed(1, 0));
    ASSERT_TRUE(ender);
    EXPECT_FALSE(ender->armed) << "the scene never ended under the bot";
    EXPECT_FALSE(cut.won);
    EXPECT_EQ(cut.movesUsed, 0);
    const auto next = world.Play(1, BotKind::Greedy, levelcheck::GameSeed(1, 1), 1);
    EXPECT_TRUE(next.won);
    EXPECT_FALSE(next.stuck);
}

// What a game leaves behind: its record and the board, the counters and the generator.
struct EndState {
    levelcheck::GameRecord record;
    std::vector<int> cells;
    std::vector<int> counters;
    int nextDraw = 0;
    bool operator==(const EndState& o) const {
        return record.won == o.record.won && record.movesLeft == o.record.movesLeft &&
               record.movesUsed == o.record.movesUsed && record.score == o.record.score &&
               record.targetCount == o.record.targetCount && record.frames == o.record.frames &&
               cells == o.cells && counters == o.counters && nextDraw == o.nextDraw;
    }
};

EndState Snapshot(levelcheck::CheckWorld& world, const levelcheck::GameRecord& record) {
    EndState s;
    s.record = record;
    GameplayControl* game = GameplayControl::instance.get();
    if (!game) return s;
    for (Grid* g : game->listAllGrids)
        s.cells.insert(s.cells.end(), {g->X, g->Y, g->haveBlockCell(), g->blockLayerShown(),
                                       g->gridCol(), g->dirAmount(), g->iceLevel(), g->haveFruit(),
                                       g->bombType(), g->isBlank()});
    for (Block* b : game->listStartBlock)
        s.counters.insert(s.counters.end(), {b->id, b->blockColor(), b->haveMatchPos()});
    s.counters.insert(s.counters.end(),
                      {game->score(), game->moveCount(), game->targetCount(),
                       game->comboMatchCount(), game->coinCount(), game->isWin, game->isFailed});
    s.nextDraw = world.engine().random().Range(0, 1 << 30);
    return s;
}

// Fast-forward passes frames over only where nothing is due: a game played with it ends in
// the state a game stepped frame by frame ends in, frame for frame.
TEST(FastForward, WholeGamesEndAsFrameByFrame) {
    constexpr int kLevel = 20;
    std::vector<EndState> stepped, forwarded;
    for (bool fast : {false, true}) {
        levelcheck::CheckWorld world({ShippedAssets()}, fast);
        const auto stored = world.engine().store().GetString(GameManager::kSaveKey);
        for (int run = 0; run < 3; ++run) {
            const auto r =
                world.Play(kLevel, BotKind::Greedy, levelcheck::GameSeed(kLevel, run), run);
            (fast ? forwarded : stepped).push_back(Snapshot(world, r));
        }
        // The coins the games landed are thrown away with them, never stored.
        EXPECT_GT(GameManager::dataSave.coin, 0);
        EXPECT_EQ(world.engine().store().GetString(GameManager::kSaveKey), stored);
    }
    for (size_t k = 0; k < stepped.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "run " << k);
        EXPECT_GT(stepped[k].record.movesUsed, 3);
        EXPECT_TRUE(stepped[k] == forwarded[k])
            << "frames " << stepped[k].record.frames << " vs " << forwarded[k].record.frames
            << ", score " << stepped[k].record.score << " vs " << forwarded[k].record.score;
    }
}

}  // namespace
}  // namespace tf::testing
