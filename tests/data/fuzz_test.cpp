// Seeded fuzz loops over what the game reads from outside itself: level files and the saved
// record. Each case damages a good text the way files get damaged or tampered with (cut short,
// a byte changed, numbers past any range, fractions, keys gone, values of another kind, deep
// nesting) and plays what the game makes of it; the sanitizers watch every step. The seed is
// fixed, so a failure repeats; SCOPED_TRACE names the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "meta/load_scene_fading.h"
#include "platform/key_value_store.h"
#include "platform/resources.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::TestWorld;

class Damage {
  public:
    explicit Damage(uint32_t seed) : rng_(seed) {}

    // A damaged copy of GOOD as text.
    std::string Of(const nlohmann::json& good) {
        nlohmann::json j = good;
        for (int n = Pick(1, 4); n > 0; --n) MutateSomewhere(j);
        std::string text = j.dump();
        if (Pick(0, 3) == 0) DamageText(text);
        return text;
    }

  private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    nlohmann::json Nasty() {
        using L32 = std::numeric_limits<int32_t>;
        using L64 = std::numeric_limits<int64_t>;
        // Half the time a whole number the field can hold but play never makes, which gets
        // past reading to the code that uses it.
        if (Pick(0, 1) == 0) {
            const int32_t held[] = {L32::max(), L32::min(), Pick(-3, 12), Pick(95, 105)};
            return held[Pick(0, 3)];
        }
        switch (Pick(0, 21)) {
            case 0:
                return Pick(-100, 100);
            case 1:
                return Pick(0, 1) == 1;
            case 2:
                return int64_t{L32::max()} + 1;
            case 3:
                return int64_t{L32::min()} - 1;
            case 4:
                return 3000000000u;
            case 5:
                return L64::max();
            case 6:
                return std::numeric_limits<uint64_t>::max();
            case 7:
                return 1e30;
            case 8:
                return -1e30;
            case 9:
                return 2.5;
            case 10:
                return -0.5;
            case 11:
                return 1e308;
            case 12:
                return Pick(-3, 12);
            case 13:
                return Pick(95, 105);
            case 14:
                return "text";
            case 15:
                return true;
            case 16:
                return nullptr;
            case 17:
                return nlohmann::json::array();
            case 18:
                return nlohmann::json::object();
            case 19: {
                nlohmann::json list = nlohmann::json::array();
                for (int n = Pick(0, 150); n > 0; --n) list.push_back(Pick(-2, 12));
                return list;
            }
            case 20: {
                nlohmann::json deep = Pick(0, 1);
                for (int n = Pick(20, 60); n > 0; --n) deep = nlohmann::json::array({deep});
                return deep;
            }
            default:
                return Pick(-1, 10) / 4.0;
        }
    }

    // Walks down to a random node and changes it, or its keys or items.
    void MutateSomewhere(nlohmann::json& root) {
        nlohmann::json* at = &root;
        while (at->is_structured() && !at->empty() && Pick(0, 9) < 7) {
            auto it = at->begin();
            std::advance(it, Pick(0, static_cast<int>(at->size()) - 1));
            at = &*it;
        }
        const int op = Pick(0, 4);
        if (at->is_object() && op == 0 && !at->empty()) {
            auto it = at->begin();
            std::advance(it, Pick(0, static_cast<int>(at->size()) - 1));
            at->erase(it);
        } else if (at->is_object() && op == 1) {
            (*at)["junk" + std::to_string(Pick(0, 9))] = Nasty();
        } else if (at->is_array() && op == 0) {
            at->erase(at->begin() + Pick(0, static_cast<int>(at->size())) / 2,
                      at->begin() + static_cast<long>(at->size()) / 2 + 1 > at->end()
                          ? at->end()
                          : at->begin() + static_cast<long>(at->size()) / 2);
        } else if (at->is_array() && op == 1) {
            for (int n = Pick(1, 120); n > 0; --n) at->push_back(Nasty());
        } else {
            *at = Nasty();
        }
    }

    void DamageText(std::string& text) {
        if (text.empty()) return;
        const size_t at = static_cast<size_t>(Pick(0, static_cast<int>(text.size()) - 1));
        switch (Pick(0, 3)) {
            case 0:
                text.resize(at);
                break;  // cut off mid-write
            case 1:
                text[at] = static_cast<char>(Pick(0, 255));
                break;
            case 2:
                text.insert(at, "1e400");
                break;
            default:
                text.insert(at, std::string(static_cast<size_t>(Pick(1, 5000)), '['));
        }
    }

    std::mt19937 rng_;
};

nlohmann::json ShippedLevel(int n) {
    TextResources shipped({testing::ShippedAssets()});
    return nlohmann::json::parse(shipped.Load("LevelMap/Level_" + std::to_string(n)).value());
}

TEST(Fuzz, DamagedLevelsAreRefusedOrPlayedNeverACrash) {
    std::vector<nlohmann::json> good;
    for (int n : {1, 9, 17, 25, 41, 54, 77, 99}) good.push_back(ShippedLevel(n));
    TestWorld w;
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    Damage damage(8);
    int played = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string text = damage.Of(good[static_cast<size_t>(i) % good.size()]);
        SCOPED_TRACE("case " + std::to_string(i) + ": " + text.substr(0, 200));
        w.Overlay("LevelMap/Level_1.json", text);
        GameManager::levelsDic.clear();
        // A refused level is not played (the board builder's way back to the map for it has
        // tests of its own); what is read is built and played on.
        if (!GameManager::LoadLevel(1)) continue;
        ++played;
        GameManager::dataSave.heart = 5;
        GameManager::currentLevel = 1;
        w.engine().LoadScene("scn_play");
        w.Frames(2);
        GameplayControl* game = w.Game();
        ASSERT_NE(game, nullptr);
        // A drop on the board runs the line checks over the pre-set cells.
        Block* shape = game->listStartBlock[0];
        if (i % 3 == 0 && shape && shape->gameObject()->activeInHierarchy())
            w.DragShape(0, i % 10, (i / 10) % 10);
        w.Frames(2);
    }
    EXPECT_GT(played, 60) << "much of the damage still leaves a level to play";
}

TEST(Fuzz, DamagedSavedRecordsAreReadIntoRangeOrSalvagedOrKeptAsideNeverACrash) {
    TestWorld w;
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    DataSaveModule progress = GameManager::dataSave;
    progress.coin = 420;
    progress.heart = 2;
    progress.levelMax = 12;
    progress.lastLevel = 11;
    for (int level = 1; level < 12; ++level) progress.stagesList[level] = {0, 0, 100 * level, 2};
    const nlohmann::json good = ToOrderedJson(progress);

    Damage damage(7);
    int fresh = 0;     // nothing read: a new record
    int salvaged = 0;  // what read kept, the rest reset
    for (int i = 0; i < 300; ++i) {
        const std::string text = damage.Of(good);
        SCOPED_TRACE("case " + std::to_string(i) + ": " + text.substr(0, 200));
        w.engine().store().SetString(GameManager::kSaveKey, text);
        w.log().Clear();
        GameManager::LoadDataSaved();
        const bool anew = w.log().Contains("unreadable", LogLevel::Error);
        const bool mended = w.log().Contains("partly unreadable", LogLevel::Warning);
        EXPECT_FALSE(anew && mended);
        fresh += anew ? 1 : 0;
        salvaged += mended ? 1 : 0;
        if (anew || mended) {
            // Either way the damaged text is kept, under the key the line names.
            const auto& line =
                std::find_if(w.log().lines().begin(), w.log().lines().end(),
                             [](const CaptureSink::Line& l) {
                                 return l.text.find("unreadable") != std::string::npos;
                             })
                    ->text;
            const size_t from = line.find("kept under \"") + 12;
            const std::string key = line.substr(from, line.find('"', from) - from);
            EXPECT_EQ(w.engine().store().GetString(key), text) << key;
        }
        const DataSaveModule& r = GameManager::dataSave;
        ASSERT_GE(r.stagesList.size(), 100u);
        ASSERT_GE(r.board.size(), 100u);
        ASSERT_GE(r.startIds.size(), 3u);
        EXPECT_GE(r.levelMax, 1);
        EXPECT_LE(r.levelMax, 100);
        EXPECT_GE(r.lastLevel, 1);
        EXPECT_LE(r.lastLevel, 100);
        EXPECT_GE(r.heart, 0);
        EXPECT_LE(r.heart, GameManager::kMaxStoredLives);
        EXPECT_GE(r.coin, 0);
        // Every third record is played: the map reads the lives, the levels and the stars,
        // and now and then the life timer counts a second on.
        if (i % 3 == 0) {
            w.engine().LoadScene("scn_selectLevel");
            w.Frames(2);
            ASSERT_EQ(w.engine().activeSceneName(), "scn_selectLevel");
            if (i % 30 == 0) w.Step(1.05);
        }
    }
    // Most of the new records are damage to the record itself (no object any more).
    EXPECT_GT(fresh, 10);
    EXPECT_GT(salvaged, 10) << "damage in a field leaves the rest to read";
    EXPECT_LT(fresh, 290) << "most damage leaves a record to read";
}

}  // namespace
}  // namespace tf
