// The saved progress: the first-run record, what counts as no record, a damaged record, short
// lists, and a restart over the same data folder.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/watched_store.h"

namespace tf {
namespace {

namespace fs = std::filesystem;
using testing::StoredOnDisk;
using testing::TestWorld;

// A data folder that outlives one run of the game, as the device's storage does.
struct DataFolder {
    // Each test declares its folder before the worlds that use it, so the worlds are destroyed
    // first and the files go after them.
    fs::path path = testing::MakeTempFolder("progress");
    ~DataFolder() {
        // The overload with an error code does not throw when a file cannot be removed; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Has to be the file the game opens in its data folder, since SeedRecord writes it before a
    // start and the tests read it after one.
    fs::path db() const { return path / "prefs.db"; }
};

// Puts a value under "fuckyou" before the game starts.
void SeedRecord(const DataFolder& folder, const std::string& text) {
    auto store = OpenSqliteStore(folder.db());
    // A failed ASSERT leaves only this helper: the test is marked failed, but its body goes on.
    ASSERT_NE(store, nullptr);
    store->SetString(GameManager::kSaveKey, text);
    // Callers start a TestWorld over the same folder next, so the text has to be in the file by
    // the time this returns.
    ASSERT_TRUE(store->Flush());
}

// Gives the keys in the order of the text, because ordered_json keeps it; nlohmann::json would
// sort them by name. Comparing the result with a list therefore checks the order of the fields
// too.
std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Leaves out nextHeartTime, which depends on the clock, so the same checks serve any start time.
// They are all EXPECTs, so one run reports every field that is off.
void ExpectFirstRunRecord(const DataSaveModule& r) {
    EXPECT_EQ(r.language, "en");
    EXPECT_EQ(r.heart, 5);
    EXPECT_EQ(r.coin, 0);
    EXPECT_EQ(r.levelMax, 1);
    EXPECT_EQ(r.lastLevel, 1);
    EXPECT_TRUE(r.isSoundOn);
    EXPECT_TRUE(r.isMusicOn);
    EXPECT_EQ(r.stagesList.size(), 100u);
    // Round brackets mean a hundred zeros; braces would make a list of the two items 100 and 0.
    EXPECT_EQ(r.board, std::vector<int>(100, 0));
    EXPECT_EQ(r.boardColor, std::vector<int>(100, 0));
    EXPECT_EQ(r.startIds, std::vector<int>(3, -1));
    EXPECT_EQ(r.startBlockColor, std::vector<int>(3, -1));
    EXPECT_EQ(r.startBlockVisible, std::vector<int>(3, 1));
}

// The record is caught inside the sceneLoaded handler. Read after StepUntilScene returns, a record
// written too late could pass as well.
TEST(SavedProgress, FirstRunStoresTheDefaultsBeforeTheHomeSceneOpens) {
    TestWorld w;
    const int64_t startTicks = LocalMillisToTicks(w.clock().LocalUnixMillis());
    // Ticks count ten million a second from the year 1, and 1970 begins at 621355968000000000. The
    // difference is 17672688000000000 ticks, or 1767268800 seconds, which is noon on that day.
    EXPECT_EQ(startTicks, 639028656000000000) << "2026-01-01T12:00:00 in ticks";
    std::optional<std::string> onDiskAtHome;
    int64_t ticksAtHome = 0;
    w.engine().sceneLoaded.Subscribe([&](const std::string& scene) {
        if (scene != "scn_home") return;
        // Reads by the file's path, not through the engine's store, so a value the game has set
        // but not yet written does not count.
        onDiskAtHome = StoredOnDisk(w.dataFolder() / "prefs.db", GameManager::kSaveKey);
        // Taken at the same moment as the record, which lets nextHeartTime be compared for
        // equality below.
        ticksAtHome = LocalMillisToTicks(w.clock().LocalUnixMillis());
    });
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    // Empty when the handler never saw the home scene or the key was not stored. The test has to
    // stop here, as the next lines dereference it.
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
    // The bar gains 1/60 a frame and the loads run in the frame after it is full, so the record is
    // made slightly more than one second after the start, well inside the two-second bound.
    EXPECT_GE(record.nextHeartTime, startTicks + kTicksPerSecond);
    EXPECT_LE(record.nextHeartTime, startTicks + 2 * kTicksPerSecond);
}

// Checks the defaults twice: in memory while the world lives, and on disk once the inner block has
// destroyed it, so they must also have replaced the stored text.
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
    // Texts in which no field can be told apart: not JSON, or JSON that is no object. (A
    // record with fields that do not read is salvaged, see below.)
    const char* cases[] = {
        "{\"coin\": 120, \"heart\": ",  // cut off mid-write
        "not json at all",              // not JSON
        "{\"coin\": 1e400}",            // a number past any double
        "[1, 2, 3]",                    // JSON of another shape
        "null",                         //
        "\"fuckyou\"",                  //
        "42",                           //
    };
    // Copied into strings so that the text built at run time can join the literals.
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    // Nested far deeper than any record, in a key the game does not even know: at a million
    // levels the game crashed at every start and never opened again.
    texts.push_back("{\"coin\": 5, \"deep\": " + std::string(1000000, '[') +
                    std::string(1000000, ']') + "}");
    for (const std::string& text : texts) {
        // Cut short because the nested text is over two million characters long and would be
        // printed with any failure.
        SCOPED_TRACE(text.substr(0, 60));
        // A new folder for each text keeps kUnreadableKey free. In a shared one the later texts
        // would land under numbered keys, as the next test shows.
        DataFolder folder;
        SeedRecord(folder, text);
        {
            TestWorld w(folder.path, {});
            ASSERT_TRUE(w.StepUntilScene("scn_home"));
            // Losing the whole record is logged as an Error; a record mended field by field gives
            // only a Warning.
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
    // Every pass is one start over the same folder. Pass 1 fills the plain key and pass 2 the one
    // ending in .1; pass 3 finds its text already kept, and pass 4 takes .2. The coin that int
    // cannot hold sits in a readable object, so that record is salvaged, yet its text is kept by
    // the same numbering.
    for (const std::string& text : damaged) {
        SeedRecord(folder, text);
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
    }
    EXPECT_EQ(StoredOnDisk(folder.db(), "fuckyou.unreadable"), damaged[0]);
    EXPECT_EQ(StoredOnDisk(folder.db(), "fuckyou.unreadable.1"), damaged[1]);
    EXPECT_EQ(StoredOnDisk(folder.db(), "fuckyou.unreadable.2"), damaged[3]);
    // Shows that the repeated text took no key.
    EXPECT_EQ(StoredOnDisk(folder.db(), "fuckyou.unreadable.3"), std::nullopt);
}

// A player's record with progress in every field.
DataSaveModule PlayedRecord(int64_t nextHeartTime) {
    // Every value set here differs from its first-run default, nextHeartTime being the caller's
    // choice, so a field reset by mistake shows up in a comparison.
    DataSaveModule r;
    r.language = "de";
    r.currentScore = 30;
    r.bestScore = 900;
    r.coin = 420;
    r.heart = 3;
    r.stagesList.assign(100, StageModule{});
    // The index is the level number, so entry 0 and those from 12 on stay blank. Level 6 gets a
    // best score of 600 and 6 % 3 + 1 = 1 star, level 7 gets 700 and 2 stars.
    for (int level = 1; level <= 11; ++level)
        r.stagesList[level] = {0, 0, 100 * level, level % 3 + 1};
    // The items are appended, so both lists have to start empty to end at 100.
    for (int i = 0; i < 100; ++i) {
        r.board.push_back(i % 7);
        r.boardColor.push_back(i % 5);
    }
    r.startIds = {4, 7, 9};
    r.startBlockColor = {1, 2, 3};
    r.startBlockVisible = {1, 0, 1};
    r.isSoundOn = false;
    r.isMusicOn = false;
    r.comboMatchCount = 2;
    r.isLoginedGoogle = true;
    r.isRate = true;
    r.lastLevel = 11;
    r.levelMax = 12;
    r.nextHeartTime = nextHeartTime;
    return r;
}

TEST(SavedProgress, ADamagedFieldTakesItsFirstRunValueAndEveryOtherFieldSurvives) {
    // The damage of most damaged records sits in one place; the coins and the levels won were
    // thrown away with it when the whole record started again.
    struct Case {
        const char* what;
        // Breaks the stored JSON, while firstRun makes the matching change to the expected record.
        // The two must touch the same places or the comparison fails.
        std::function<void(nlohmann::json&)> damage;
        // Order matters, as the names are joined and matched as one string. They follow the order
        // of the record's fields, not that of the text, where sorting puts board before coin.
        std::vector<std::string> reset;  // as the warning names them
        std::function<void(DataSaveModule&)> firstRun;
    };
    // How much is lost depends on the list. One bad item resets a list of plain numbers whole:
    // board[5] costs all 100 cells. The stage list is mended entry by entry and field by field: a
    // bad stagesList[4].stars costs that one number. 4294967296 is 2 to the 32nd and would turn
    // into 0 if cut to 32 bits, so it must be refused, not converted.
    const Case cases[] = {
        {"a stage list that is no list",
         [](auto& j) { j["stagesList"] = "garbage"; },
         {"stagesList"},
         [](auto& r) { r.stagesList.assign(100, StageModule{}); }},
        {"a board that is an object",
         [](auto& j) {
             // A list of pairs that start with a string becomes a JSON object, here one with the
             // single key "0".
             j["board"] = {{"0", 1}};
         },
         {"board"},
         [](auto& r) { r.board.assign(100, 0); }},
        {"a board item int cannot hold",
         [](auto& j) { j["board"][5] = 4294967296; },
         {"board"},
         [](auto& r) { r.board.assign(100, 0); }},
        {"a coin of the wrong type",
         [](auto& j) { j["coin"] = "420"; },
         {"coin"},
         [](auto& r) { r.coin = 0; }},
        {"a coin int cannot hold",
         [](auto& j) { j["coin"] = 3000000000u; },
         {"coin"},
         [](auto& r) { r.coin = 0; }},
        {"one stage entry that is no object",
         [](auto& j) { j["stagesList"][3] = "x"; },
         {"stagesList[3]"},
         [](auto& r) { r.stagesList[3] = StageModule{}; }},
        {"one field of a stage entry",
         [](auto& j) { j["stagesList"][4]["stars"] = 1.5; },
         {"stagesList[4].stars"},
         [](auto& r) { r.stagesList[4].stars = 0; }},
        {"lives in words",
         [](auto& j) { j["heart"] = "five"; },
         {"heart"},
         [](auto& r) { r.heart = 5; }},
        {"levelMax a fraction",
         [](auto& j) { j["levelMax"] = 2.5; },
         {"levelMax"},
         [](auto& r) { r.levelMax = 1; }},
        {"the sound switch in words",
         [](auto& j) { j["isSoundOn"] = "off"; },
         {"isSoundOn"},
         [](auto& r) { r.isSoundOn = true; }},
        {"a language that is a number",
         [](auto& j) { j["language"] = 7; },
         {"language"},
         [](auto& r) { r.language = "en"; }},
        {"the tray of the wrong kind",
         [](auto& j) { j["startBlockVisible"] = true; },
         {"startBlockVisible"},
         [](auto& r) {
             // The whole list falls back, so the middle slot, 0 in the played record, becomes 1 as
             // well.
             r.startBlockVisible = {1, 1, 1};
         }},
        {"several at once",
         [](auto& j) {
             j["coin"] = nlohmann::json::array();
             // A null in place of a stage entry counts as damage and is named, whereas a null
             // field of the record itself counts as absent.
             j["stagesList"][2] = nullptr;
             j["stagesList"][5]["bestScore"] = "high";
             j["board"] = "none";
         },
         {"coin", "stagesList[2]", "stagesList[5].bestScore", "board"},
         [](auto& r) {
             r.coin = 0;
             r.stagesList[2] = StageModule{};
             // Only the best score of 500 is lost; the entry keeps its 5 % 3 + 1 = 3 stars. Entry
             // 2 above loses everything.
             r.stagesList[5].bestScore = 0;
             r.board.assign(100, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::WorldOptions options;
        // This test reads its results back through the engine's store, so it needs no database
        // file.
        options.sqliteStore = false;
        TestWorld w(options);
        // The start-up load has to be over first: the damaged text is then put in place and loaded
        // by a direct call.
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        // Ten minutes ahead, so no life is due while the case runs.
        const int64_t later = GameManager::NowTicks() + 600 * kTicksPerSecond;
        // Going through text turns the ordered JSON into the plain type the damage functions take.
        // Its keys come out sorted, so the loader also has to cope with another field order.
        nlohmann::json text = nlohmann::json::parse(ToOrderedJson(PlayedRecord(later)).dump());
        c.damage(text);
        // Dumped once and kept, since the copy set aside must equal this text exactly.
        const std::string stored = text.dump();
        KeyValueStore& store = w.engine().store();
        store.SetString(GameManager::kSaveKey, stored);
        // Drops the lines of the start-up load, so the count below covers this load alone.
        w.log().Clear();
        GameManager::LoadDataSaved();

        DataSaveModule expected = PlayedRecord(later);
        c.firstRun(expected);
        // Compared as JSON, which covers every stored field at once and prints both records when
        // they differ.
        EXPECT_EQ(ToOrderedJson(GameManager::dataSave), ToOrderedJson(expected));
        std::string names;
        for (const std::string& name : c.reset) names += (names.empty() ? "" : ", ") + name;
        EXPECT_TRUE(
            w.log().Contains("The saved progress is partly unreadable; kept under "
                             "\"fuckyou.unreadable\"; reset to first-run values: " +
                                 names,
                             LogLevel::Warning))
            << (w.log().lines().empty() ? "" : w.log().lines().back().text);
        // Counts lines, not matches: the warning holds the word twice, once in the key's name, and
        // still counts as one.
        EXPECT_EQ(std::count_if(w.log().lines().begin(), w.log().lines().end(),
                                [](const CaptureSink::Line& l) {
                                    return l.text.find("unreadable") != std::string::npos;
                                }),
                  1)
            << "one line names what was reset";
        EXPECT_EQ(store.GetString(GameManager::kUnreadableKey), stored)
            << "the damaged text is kept aside as it was";
        EXPECT_EQ(store.GetString(GameManager::kSaveKey), ToOrderedJson(expected).dump())
            << "the mended record is saved";
    }
}

TEST(SavedProgress, ASalvagedRecordKeepsTheCoinsAndTheLevelsOverARestart) {
    DataFolder folder;
    // A nextHeartTime of 0 lies far in the past, so lives may be refilled during the run; that is
    // why heart is not checked below.
    DataSaveModule played = PlayedRecord(0);
    nlohmann::json text = ToOrderedJson(played);
    // One bad field beside a good one, with level and score absent. Only stars may be named, and
    // the 700 has to survive.
    text["stagesList"][7] = {{"stars", "three"}, {"bestScore", 700}};
    text["boardColor"] = nullptr;  // absent: not damage, nothing to name
    text["startIds"] = {1, 2, "x"};
    SeedRecord(folder, text.dump());
    {
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        // In the record's order boardColor stands between these two names, so the match would fail
        // if the null were reported as damage.
        EXPECT_TRUE(w.log().Contains("reset to first-run values: stagesList[7].stars, startIds",
                                     LogLevel::Warning));
        EXPECT_FALSE(w.log().Contains("unreadable", LogLevel::Error));
        const DataSaveModule& r = GameManager::dataSave;
        EXPECT_EQ(r.coin, 420);
        EXPECT_EQ(r.levelMax, 12);
        EXPECT_EQ(r.lastLevel, 11);
        // The neighbouring entry keeps its star from PlayedRecord: 6 % 3 + 1 = 1.
        EXPECT_EQ(r.stagesList[6].stars, 1);
        EXPECT_EQ(r.stagesList[7].stars, 0);
        EXPECT_EQ(r.stagesList[7].bestScore, 700);
        EXPECT_EQ(r.boardColor, std::vector<int>(100, 0));
        EXPECT_EQ(r.startIds, std::vector<int>(3, -1));
        // The player's own choice; a reset would have turned the sound back on.
        EXPECT_FALSE(r.isSoundOn);
        // The map opens with the levels won.
        LoadSceneFading::LoadScene("scn_selectLevel");
        ASSERT_TRUE(w.StepUntilScene("scn_selectLevel"));
        w.Step(1.5);
    }
    EXPECT_EQ(StoredOnDisk(folder.db(), GameManager::kUnreadableKey), text.dump());
    const auto onDisk = StoredOnDisk(folder.db(), GameManager::kSaveKey);
    ASSERT_TRUE(onDisk);
    const DataSaveModule mended = nlohmann::json::parse(*onDisk).get<DataSaveModule>();
    EXPECT_EQ(mended.coin, 420);
    EXPECT_EQ(mended.stagesList[7].bestScore, 700);

    // The mended record reads whole at the next start.
    TestWorld w(folder.path, {});
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    // The damaged copy still lies under its own key, and this start must not report it again.
    EXPECT_FALSE(w.log().Contains("unreadable"));
    EXPECT_EQ(GameManager::dataSave.coin, 420);
    EXPECT_EQ(GameManager::dataSave.levelMax, 12);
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
    // A field that is absent is filled in silently; only a value of the wrong kind is reported.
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
    // Looks at the raw JSON, because reading it into a record could fill in a missing levelMax and
    // hide that it was never written.
    EXPECT_EQ(nlohmann::json::parse(*onDisk)["levelMax"], 1) << "level 1 stays open next time";
}

TEST(SavedProgress, StoredCountersAreHeldToWhatPlayCanMakeOfThem) {
    // Whole numbers that int holds but play never makes: the life timer's 5 - heart, the map's
    // lastLevel + 1 overflowed on them, and levelMax 0 locked every level.
    struct Case {
        const char* record;
        std::function<void(const DataSaveModule&)> check;
    };
    // The first case shows the order of the steps: heart is raised from -2147483648 to 0, and
    // then, as its nextHeartTime of 1 is long past, the lives fill up to 5. Unraised, 5 - heart
    // would be 2147483653, more than int holds.
    const Case cases[] = {
        {R"({"heart": -2147483648, "nextHeartTime": 1})",
         [](const DataSaveModule& r) { EXPECT_EQ(r.heart, 5) << "0, then refilled"; }},
        {R"({"heart": 2147483647})",
         [](const DataSaveModule& r) { EXPECT_EQ(r.heart, GameManager::kMaxStoredLives); }},
        {R"({"lastLevel": 2147483647, "levelMax": 2147483647})",
         [](const DataSaveModule& r) {
             // Both counters are held to 1 through 100, the upper end being the length of the
             // stage list.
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
             // Stars are held to 0 through 3, so 7 becomes 3 and the -1 of the next entry becomes
             // 0.
             EXPECT_EQ(r.stagesList[1].stars, 3);
             EXPECT_EQ(r.stagesList[1].bestScore, 0);
             EXPECT_EQ(r.stagesList[2].stars, 0);
         }},
        // Only the fields the record maps are checked: what it does not know is ignored (a
        // newer version's fields do not stop an older one reading), fractions and huge numbers too.
        {R"({"coin": 7, "extra": 2.5, "more": {"deeper": [1e300, -0.5]}, "n": 3000000000})",
         [](const DataSaveModule& r) { EXPECT_EQ(r.coin, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        DataFolder folder;
        SeedRecord(folder, c.record);
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        // Holding a number to its range is not damage, so nothing is logged. A coin of 3000000000,
        // which int cannot hold, would be reported instead.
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
    // The board has 10 of its 100 items and startIds one of three; boardColor and the other two
    // tray lists are absent altogether.
    nlohmann::json record = {{"coin", 40},        {"heart", 3},
                             {"levelMax", 6},     {"isSoundOn", true},
                             {"isMusicOn", true}, {"board", std::vector<int>(10, 1)},
                             {"startIds", {4}},   {"unknownField", "ignored"}};
    record["stagesList"] = nlohmann::json::array();
    // Entry 3 gets a best score of 30 and 3 stars, entry 4 gets 40 and 4 % 4 = 0 stars.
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
    // Stops the test on a short list, since the checks below index up to 99.
    ASSERT_EQ(r.stagesList.size(), 100u);
    EXPECT_EQ(r.stagesList[4].bestScore, 40);
    EXPECT_EQ(r.stagesList[3].stars, 3);
    EXPECT_EQ(r.stagesList[99].stars, 0);
    ASSERT_EQ(r.board.size(), 100u);
    // Items 9 and 10 are the seam between the stored part and the padding.
    EXPECT_EQ(r.board[9], 1);
    EXPECT_EQ(r.board[10], 0);
    EXPECT_EQ(r.boardColor.size(), 100u);
    // The padding is each list's own first-run value: -1 here, 0 on the board, 1 for
    // startBlockVisible.
    EXPECT_EQ(r.startIds, (std::vector<int>{4, -1, -1}));
    EXPECT_EQ(r.startBlockColor, std::vector<int>(3, -1));
    EXPECT_EQ(r.startBlockVisible, std::vector<int>(3, 1));
    // Stage takes 0 through 99 and answers null outside that range, so callers have to check the
    // result.
    EXPECT_NE(GameManager::Stage(99), nullptr);
    EXPECT_EQ(GameManager::Stage(100), nullptr);
    EXPECT_EQ(GameManager::Stage(-1), nullptr);
}

TEST(SavedProgress, ARestartOverTheSameDataKeepsWhatWasSaved) {
    DataFolder folder;
    {
        // The first run lives in a block of its own, so it is closed before the second one opens
        // the same folder.
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        GameManager::dataSave.coin = 77;
        GameManager::dataSave.levelMax = 4;
        GameManager::dataSave.stagesList[3].stars = 2;
        GameManager::SaveData();
    }
    testing::WorldOptions later;
    // Half a minute after the default start time, as if the player had come straight back.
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
