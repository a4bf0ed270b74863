// The saved progress: the first-run record, what counts as no record, a damaged record, short
// lists, and a restart over the same data folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/game_manager.h"
#include "meta/load_scene_fading.h"
#include "platform/key_value_store.h"
#include "platform/wall_clock.h"
#include "support/test_world.h"

namespace tf {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

// A data folder that outlives one run of the game, as the device's storage does.
struct DataFolder {
    fs::path path = testing::MakeTempFolder("progress");
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path db() const { return path / "prefs.db"; }
};

// What a second connection reads under KEY: the state of the file, not of the game's memory.
std::optional<std::string> StoredOnDisk(const fs::path& db, const std::string& key) {
    sqlite3* conn = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(conn, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                if (const unsigned char* t = sqlite3_column_text(st, 0))
                    value = std::string(reinterpret_cast<const char*>(t));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(conn);
    return value;
}

// Puts a value under "fuckyou" before the game starts.
void SeedRecord(const DataFolder& folder, const std::string& text) {
    auto store = OpenSqliteStore(folder.db());
    ASSERT_NE(store, nullptr);
    store->SetString(GameManager::kSaveKey, text);
    ASSERT_TRUE(store->Flush());
}

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

void ExpectFirstRunRecord(const DataSaveModule& r) {
    EXPECT_EQ(r.language, "en");
    EXPECT_EQ(r.heart, 5);
    EXPECT_EQ(r.coin, 0);
    EXPECT_EQ(r.levelMax, 1);
    EXPECT_EQ(r.lastLevel, 1);
    EXPECT_TRUE(r.isSoundOn);
    EXPECT_TRUE(r.isMusicOn);
    EXPECT_EQ(r.stagesList.size(), 100u);
    EXPECT_EQ(r.board, std::vector<int>(100, 0));
    EXPECT_EQ(r.boardColor, std::vector<int>(100, 0));
    EXPECT_EQ(r.startIds, std::vector<int>(3, -1));
    EXPECT_EQ(r.startBlockColor, std::vector<int>(3, -1));
    EXPECT_EQ(r.startBlockVisible, std::vector<int>(3, 1));
}

TEST(SavedProgress, FirstRunStoresTheDefaultsBeforeTheHomeSceneOpens) {
    TestWorld w;
    const int64_t startTicks = LocalMillisToTicks(w.clock().LocalUnixMillis());
    EXPECT_EQ(startTicks, 639028656000000000) << "2026-01-01T12:00:00 in ticks";
    std::optional<std::string> onDiskAtHome;
    int64_t ticksAtHome = 0;
    w.engine().sceneLoaded.Subscribe([&](const std::string& scene) {
        if (scene != "scn_home") return;
        onDiskAtHome = StoredOnDisk(w.dataFolder() / "prefs.db", GameManager::kSaveKey);
        ticksAtHome = LocalMillisToTicks(w.clock().LocalUnixMillis());
    });
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    ASSERT_TRUE(onDiskAtHome) << "the record is on disk when the home scene opens";

    const auto stored = nlohmann::ordered_json::parse(*onDiskAtHome);
    EXPECT_EQ(Keys(stored),
              (std::vector<std::string>{"language", "currentScore", "bestScore", "coin", "heart",
                                        "stagesList", "board", "boardColor", "startIds",
                                        "startBlockColor", "startBlockVisible", "isSoundOn",
                                        "isMusicOn", "comboMatchCount", "isLoginedGoogle", "isRate",
                                        "lastLevel", "levelMax", "nextHeartTime"}));
    ASSERT_EQ(stored["stagesList"].size(), 100u);
    for (const auto& stage : stored["stagesList"]) {
        EXPECT_EQ(Keys(stage), (std::vector<std::string>{"level", "score", "bestScore", "stars"}));
        EXPECT_EQ(stage, (nlohmann::ordered_json{
                             {"level", 0}, {"score", 0}, {"bestScore", 0}, {"stars", 0}}));
    }
    const DataSaveModule record = nlohmann::json::parse(*onDiskAtHome).get<DataSaveModule>();
    ExpectFirstRunRecord(record);
    EXPECT_EQ(record.comboMatchCount, 0);
    EXPECT_FALSE(record.isRate);
    EXPECT_FALSE(record.isLoginedGoogle);
    // The loads run about a second after start, on the clock that moves with the frames.
    EXPECT_EQ(record.nextHeartTime, ticksAtHome);
    EXPECT_GE(record.nextHeartTime, startTicks + kTicksPerSecond);
    EXPECT_LE(record.nextHeartTime, startTicks + 2 * kTicksPerSecond);
}

TEST(SavedProgress, AnEmptyStoredStringCountsAsNoRecord) {
    DataFolder folder;
    SeedRecord(folder, "");
    {
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        ExpectFirstRunRecord(GameManager::dataSave);
    }
    const auto onDisk = StoredOnDisk(folder.db(), GameManager::kSaveKey);
    ASSERT_TRUE(onDisk);
    ExpectFirstRunRecord(nlohmann::json::parse(*onDisk).get<DataSaveModule>());
}

TEST(SavedProgress, AnUnreadableRecordIsKeptAsideAndTheGameStartsAfresh) {
    const char* cases[] = {
        "{\"coin\": 120, \"heart\": ",           // cut off mid-write
        "not json at all",                       // not JSON
        "[1, 2, 3]",                             // JSON of another shape
        "null",                                  //
        "{\"heart\": \"five\"}",                 // a field of the wrong type
        "{\"stagesList\": [1, 2]}",              // stage records that are no objects
        "{\"board\": {\"0\": 1}, \"coin\": 3}",  // a list that is an object
        // Numbers a field cannot hold would wrap around or be undefined when converted.
        "{\"coin\": 3000000000}",
        "{\"heart\": -2147483649}",
        "{\"levelMax\": 2.5}",
        "{\"coin\": 1e300}",
        "{\"nextHeartTime\": 18446744073709551615}",
        "{\"stagesList\": [{\"stars\": 1.5}]}",
        "{\"board\": [0, 4294967296]}",
    };
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    // Nested far deeper than any record, in a key the game does not even know: at a million
    // levels the game crashed at every start and never opened again.
    texts.push_back("{\"coin\": 5, \"deep\": " + std::string(1000000, '[') +
                    std::string(1000000, ']') + "}");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        DataFolder folder;
        SeedRecord(folder, text);
        {
            TestWorld w(folder.path, {});
            ASSERT_TRUE(w.StepUntilScene("scn_home"));
            EXPECT_TRUE(w.log().Contains("unreadable", LogLevel::Error));
            ExpectFirstRunRecord(GameManager::dataSave);
        }
        EXPECT_EQ(StoredOnDisk(folder.db(), GameManager::kUnreadableKey), text)
            << "the player's old text is not thrown away";
        const auto onDisk = StoredOnDisk(folder.db(), GameManager::kSaveKey);
        ASSERT_TRUE(onDisk);
        ExpectFirstRunRecord(nlohmann::json::parse(*onDisk).get<DataSaveModule>());
    }
}

TEST(SavedProgress, EveryDistinctUnreadableRecordIsKeptUnderAKeyOfItsOwn) {
    DataFolder folder;
    // The second text comes twice: it is kept once. No copy replaces an earlier one, which may
    // hold the real progress.
    const std::string damaged[] = {"{\"coin\": 900, \"levelMax\": 40", "{\"coin\": 3000000000}",
                                   "{\"coin\": 3000000000}", "[\"third\"]"};
    for (const std::string& text : damaged) {
        SeedRecord(folder, text);
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
    }
    EXPECT_EQ(StoredOnDisk(folder.db(), "fuckyou.unreadable"), damaged[0]);
    EXPECT_EQ(StoredOnDisk(folder.db(), "fuckyou.unreadable.1"), damaged[1]);
    EXPECT_EQ(StoredOnDisk(folder.db(), "fuckyou.unreadable.2"), damaged[3]);
    EXPECT_EQ(StoredOnDisk(folder.db(), "fuckyou.unreadable.3"), std::nullopt);
}

TEST(SavedProgress, FieldsTheRecordLacksTakeTheirFirstRunValues) {
    DataFolder folder;
    // Written by hand or by an older build: without levelMax every level, even the first, was
    // locked, and the 0 was written back.
    SeedRecord(folder, "{\"coin\": 12, \"stagesList\": [{\"stars\": 0}, {\"stars\": 2}]}");
    testing::WorldOptions options;
    TestWorld w(folder.path, options);
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    const DataSaveModule& r = GameManager::dataSave;
    EXPECT_FALSE(w.log().Contains("unreadable"));
    EXPECT_EQ(r.coin, 12);
    EXPECT_EQ(r.stagesList[1].stars, 2);
    EXPECT_EQ(r.levelMax, 1);
    EXPECT_EQ(r.lastLevel, 1);
    EXPECT_EQ(r.heart, 5);
    EXPECT_TRUE(r.isSoundOn);
    EXPECT_TRUE(r.isMusicOn);
    EXPECT_EQ(r.language, "en");
    EXPECT_EQ(r.startIds, std::vector<int>(3, -1));
    EXPECT_GT(r.nextHeartTime, 0);
    const auto onDisk = StoredOnDisk(folder.db(), GameManager::kSaveKey);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(nlohmann::json::parse(*onDisk)["levelMax"], 1) << "level 1 stays open next time";
}

TEST(SavedProgress, StoredCountersAreHeldToWhatPlayCanMakeOfThem) {
    // Whole numbers that int holds but play never makes: the life timer's 5 - heart, the map's
    // lastLevel + 1 overflowed on them, and levelMax 0 locked every level.
    struct Case {
        const char* record;
        std::function<void(const DataSaveModule&)> check;
    };
    const Case cases[] = {
        {R"({"heart": -2147483648, "nextHeartTime": 1})",
         [](const DataSaveModule& r) { EXPECT_EQ(r.heart, 5) << "0, then refilled"; }},
        {R"({"heart": 2147483647})",
         [](const DataSaveModule& r) { EXPECT_EQ(r.heart, GameManager::kMaxStoredLives); }},
        {R"({"lastLevel": 2147483647, "levelMax": 2147483647})",
         [](const DataSaveModule& r) {
             EXPECT_EQ(r.lastLevel, 100);
             EXPECT_EQ(r.levelMax, 100);
         }},
        {R"({"lastLevel": -2147483648, "levelMax": 0})",
         [](const DataSaveModule& r) {
             EXPECT_EQ(r.lastLevel, 1);
             EXPECT_EQ(r.levelMax, 1);
         }},
        {R"({"coin": -5, "currentScore": -1, "bestScore": -2147483648, "comboMatchCount": -3})",
         [](const DataSaveModule& r) {
             EXPECT_EQ(r.coin, 0);
             EXPECT_EQ(r.currentScore, 0);
             EXPECT_EQ(r.bestScore, 0);
             EXPECT_EQ(r.comboMatchCount, 0);
         }},
        {R"({"stagesList": [{}, {"stars": 7, "bestScore": -9}, {"stars": -1}]})",
         [](const DataSaveModule& r) {
             EXPECT_EQ(r.stagesList[1].stars, 3);
             EXPECT_EQ(r.stagesList[1].bestScore, 0);
             EXPECT_EQ(r.stagesList[2].stars, 0);
         }},
        // Only the fields the record maps are checked: what it does not know is ignored, as
        // the design says, fractions and huge numbers included.
        {R"({"coin": 7, "extra": 2.5, "more": {"deeper": [1e300, -0.5]}, "n": 3000000000})",
         [](const DataSaveModule& r) { EXPECT_EQ(r.coin, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        DataFolder folder;
        SeedRecord(folder, c.record);
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        EXPECT_FALSE(w.log().Contains("unreadable"));
        c.check(GameManager::dataSave);
        // The map reads them all, at once.
        LoadSceneFading::LoadScene("scn_selectLevel");
        ASSERT_TRUE(w.StepUntilScene("scn_selectLevel"));
        w.Step(1.5);
    }
}

TEST(SavedProgress, ShortListsOfAStoredRecordArePaddedOnLoad) {
    DataFolder folder;
    nlohmann::json record = {{"coin", 40},        {"heart", 3},
                             {"levelMax", 6},     {"isSoundOn", true},
                             {"isMusicOn", true}, {"board", std::vector<int>(10, 1)},
                             {"startIds", {4}},   {"unknownField", "ignored"}};
    record["stagesList"] = nlohmann::json::array();
    for (int i = 0; i < 5; ++i)
        record["stagesList"].push_back(
            {{"level", 0}, {"score", 0}, {"bestScore", 10 * i}, {"stars", i % 4}});
    SeedRecord(folder, record.dump());

    TestWorld w(folder.path, {});
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    const DataSaveModule& r = GameManager::dataSave;
    EXPECT_FALSE(w.log().Contains("unreadable"));
    EXPECT_EQ(r.coin, 40);
    EXPECT_EQ(r.levelMax, 6);
    ASSERT_EQ(r.stagesList.size(), 100u);
    EXPECT_EQ(r.stagesList[4].bestScore, 40);
    EXPECT_EQ(r.stagesList[3].stars, 3);
    EXPECT_EQ(r.stagesList[99].stars, 0);
    ASSERT_EQ(r.board.size(), 100u);
    EXPECT_EQ(r.board[9], 1);
    EXPECT_EQ(r.board[10], 0);
    EXPECT_EQ(r.boardColor.size(), 100u);
    EXPECT_EQ(r.startIds, (std::vector<int>{4, -1, -1}));
    EXPECT_EQ(r.startBlockColor, std::vector<int>(3, -1));
    EXPECT_EQ(r.startBlockVisible, std::vector<int>(3, 1));
    EXPECT_NE(GameManager::Stage(99), nullptr);
    EXPECT_EQ(GameManager::Stage(100), nullptr);
    EXPECT_EQ(GameManager::Stage(-1), nullptr);
}

TEST(SavedProgress, ARestartOverTheSameDataKeepsWhatWasSaved) {
    DataFolder folder;
    {
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        GameManager::dataSave.coin = 77;
        GameManager::dataSave.levelMax = 4;
        GameManager::dataSave.stagesList[3].stars = 2;
        GameManager::SaveData();
    }
    testing::WorldOptions later;
    later.now = "2026-01-01T12:00:30";
    TestWorld w(folder.path, later);
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    EXPECT_EQ(GameManager::dataSave.coin, 77);
    EXPECT_EQ(GameManager::dataSave.levelMax, 4);
    EXPECT_EQ(GameManager::dataSave.stagesList[3].stars, 2);
    EXPECT_EQ(GameManager::dataSave.heart, 5);
}

}  // namespace
}  // namespace tf
