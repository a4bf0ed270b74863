// Level and shape data: the shape strings, the enum names, the level cache and the shipped
// levels, shapes and texts.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/game_manager.h"
#include "data/level_records.h"
#include "support/test_world.h"

namespace tf {
namespace {

// An engine with the game's scenes registered but none loaded.
testing::WorldOptions EmptyEngine() {
    testing::WorldOptions options;
    // With the start-up switched off, a test can lay its overlays first and then call LoadData,
    // LoadTexts or LoadLevel itself, so the log and the static tables show the effect of that one
    // call.
    options.startGame = false;
    return options;
}

// The squares of a shape as (column, row) pairs, column by column.
std::vector<std::pair<int, int>> Squares(const BlockModule& b) {
    std::vector<std::pair<int, int>> out;
    // The frame is five by five. The outer index is the column, so the list comes sorted by column
    // and then row; the tests compare it with == and must write their expected cells in that same
    // order.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (b.IsSquare(i, j)) out.emplace_back(i, j);
    return out;
}

using Cells = std::vector<std::pair<int, int>>;

TEST(ShapeString, ColumnsAndSizesAreRead) {
    // The text holds the columns parted by commas, one digit per row from row 0 down, then the two
    // sizes after underscores. So "111,010_4_3" gives rows 0 to 2 of column 0, row 1 of column 1,
    // shapeSize 4 and squareSize 3. The sizes are taken as written and not checked against the
    // squares: "11_12_-3" has two squares, yet keeps 12 and -3.
    struct Case {
        const char* text;
        Cells squares;
        int shapeSize, squareSize;
    };
    const Case cases[] = {
        // A T lying along the left two columns; the anchor (2, 2) is empty.
        {"111,010_4_3", {{0, 0}, {0, 1}, {0, 2}, {1, 1}}, 4, 3},
        {"1_1_1", {{0, 0}}, 1, 1},
        {"00000,00100,01110,00100,00000_5_3", {{1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 2}}, 5, 3},
        {"00000,00000,00100,00000,00000_1_1", {{2, 2}}, 1, 1},
        {"_0_0", {}, 0, 0},
        {"11_12_-3", {{0, 0}, {0, 1}}, 12, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto block = ParseBlockString(c.text, &error);
        ASSERT_TRUE(block);
        // A good string must leave the message empty, since a kept block alone does not prove that
        // the text was whole: some damaged strings give a block too.
        EXPECT_EQ(error, "");
        EXPECT_EQ(Squares(*block), c.squares);
        EXPECT_EQ(block->shapeSize, c.shapeSize);
        EXPECT_EQ(block->squareSize, c.squareSize);
    }
}

TEST(ShapeString, DigitsOtherThanOneAreKeptButAreNoSquares) {
    // The message pointer may be null for a caller that wants only the block. The grid is indexed
    // by column and then row, so the 2 of "12" lands in blockGrid[0][1]; it stays stored there,
    // but IsSquare does not count it.
    auto block = ParseBlockString("12_1_1", nullptr);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->blockGrid[0][0], 1);
    EXPECT_EQ(block->blockGrid[0][1], 2);
    EXPECT_EQ(Squares(*block), (Cells{{0, 0}}));
}

TEST(ShapeString, DamagedStringsAreReportedAndNeverReadPastTheFrame) {
    // Damage comes in two grades. Sizes that cannot be read give no block at all, while a fault in
    // the grid gives the block with whatever fits the frame. Seven rows of 1 keep the first five,
    // and in "1a1" the bad character leaves row 1 empty without moving the square of row 2.
    struct Case {
        const char* text;
        bool kept;
        Cells squares;
    };
    const Case cases[] = {
        {"111,010", false, {}},    // no sizes
        {"111_4", false, {}},      // one size
        {"111_x_1", false, {}},    // a size that is no number
        {"111_4_3_2", false, {}},  // a fourth "_" stays in the square size
        {"111_4_", false, {}},     // an empty size
        {"1111111_2_2", true,
         Cells{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},  // rows past the fifth
        {"1,1,1,1,1,1,1_2_2", true, Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},  // columns
        {"1a1_2_2", true, Cells{{0, 0}, {0, 2}}},  // a character that is not a digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto block = ParseBlockString(c.text, &error);
        // The message is set in both grades, so a caller that must refuse damaged shapes has to
        // look at it as well as at the returned value.
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(block.has_value(), c.kept);
        if (block) {
            EXPECT_EQ(Squares(*block), c.squares);
        }
    }
}

// The error lines that name the shape pool resource.
std::vector<std::string> PoolErrors(testing::TestWorld& w) {
    std::vector<std::string> lines;
    // The level and the quoted resource name are both tested, so a warning or an error about
    // another resource does not upset the tests that count these lines.
    for (const auto& line : w.log().lines())
        if (line.level == LogLevel::Error && line.text.find("\"BlockData\"") != std::string::npos)
            lines.push_back(line.text);
    return lines;
}

TEST(ShapePool, AGoodPoolIsReadWholeInIdOrder) {
    testing::TestWorld w(EmptyEngine());
    w.Overlay("BlockData.json", R"({"blockData": ["1_1_1", "12_1_1", "111,010_4_3"],
                                   "comment": "unknown keys are ignored"})");
    GameManager::LoadData();
    EXPECT_TRUE(PoolErrors(w).empty());
    ASSERT_EQ(GameManager::listBlockData.size(), 3u);
    EXPECT_EQ(Squares(GameManager::listBlockData[0]), (Cells{{0, 0}}));
    EXPECT_EQ(Squares(GameManager::listBlockData[1]), (Cells{{0, 0}}));  // a 2 is no square
    EXPECT_EQ(GameManager::listBlockData[2].shapeSize, 4);
}

// A shape's id is its index, so a damaged shape is never left out (the later ones would be
// renumbered): the whole pool is refused with one line naming the resource and what is wrong.
TEST(ShapePool, AnyFaultRefusesThePoolWithOneLine) {
    // Faults are gathered over the whole list before the line is written: in the first case shapes
    // 1 and 3 are both named, by their index in the full list. At most three are spelt out; in the
    // case with shapes 1 to 5 damaged, the line names 1, 2 and 3 and ends with "(and 2 more)".
    struct Case {
        const char* text;
        std::vector<std::string> named;  // what the line must say
    };
    const Case cases[] = {
        {R"({"blockData": ["1_1_1", "11", "111,010_4_3", "1_x_1"]})",
         {"shape 1 \"11\"", "shape 3 \"1_x_1\""}},
        {R"({"blockData": ["1_1_1", "_0_0"]})", {"shape 1", "no square"}},
        {R"({"blockData": ["00000,00200_1_1"]})", {"shape 0", "no square"}},
        {R"({"blockData": ["1111111_2_2"]})", {"longer than five rows"}},
        {R"({"blockData": ["1,1,1,1,1,1_2_2"]})", {"more than five columns"}},
        {R"({"blockData": ["1a1_2_2"]})", {"not a digit"}},
        {R"({"blockData": ["1_1_1", "1_1", "1_", "x", "1_y_1", "1_1_z"]})",
         {"shape 1", "shape 2", "shape 3", "(and 2 more)"}},
        {R"({"blockData": []})", {"no shape"}},
        {R"({"shapes": ["1_1_1"]})", {"no shape"}},  // the key absent: an empty pool
        {R"({"blockData": "1_1_1"})", {"malformed"}},
        {R"({"blockData": [1, 2]})", {"malformed"}},
        {R"({"blockData": [null]})", {"malformed"}},
        {R"(["1_1_1"])", {"malformed"}},
        {R"({"blockData": ["1_1_1"])", {"malformed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new world for each case gives it a log of its own, which the count of exactly one
        // error line depends on.
        testing::TestWorld w(EmptyEngine());
        w.Overlay("BlockData.json", c.text);
        GameManager::listBlockData.assign(2, BlockModule{});  // a pool from before is dropped
        GameManager::LoadData();
        EXPECT_TRUE(GameManager::listBlockData.empty());
        const auto lines = PoolErrors(w);
        // This has to stop the test when it fails, because the checks below read lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("no level can be played"), std::string::npos) << lines[0];
        for (const std::string& part : c.named)
            EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
    }
}

TEST(EnumNames, ConvertersMatchExactlyAndFallBack) {
    struct ElementCase {
        const char* text;
        ElementType type;
    };
    // The match is exact: a capital letter or a trailing space is enough to miss. A name that is
    // not known becomes ET_BLANK with no sign of an error, so a misspelt "fill" would turn into a
    // blank cell.
    for (const ElementCase& c : std::vector<ElementCase>{{"blank", ET_BLANK},
                                                         {"fill", ET_FILL},
                                                         {"dirt", ET_DIRT},
                                                         {"Fill", ET_BLANK},
                                                         {"noone", ET_BLANK},
                                                         {"", ET_BLANK},
                                                         {"fill ", ET_BLANK}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConvertElementTypeStringToElementType(c.text), c.type);
    }
    struct TargetCase {
        const char* text;
        TargetType type;
    };
    // Here the fallback is TGT_SCORE, so a misspelt goal name gives a score goal and not a
    // failure.
    for (const TargetCase& c : std::vector<TargetCase>{{"combo", TGT_COMBO},
                                                       {"fruit", TGT_FRUIT},
                                                       {"dirt", TGT_DIRT},
                                                       {"double", TGT_DOUBLE},
                                                       {"score", TGT_SCORE},
                                                       {"ice", TGT_ICE},
                                                       {"color", TGT_COLOR},
                                                       {"Color", TGT_SCORE},
                                                       {"ICE", TGT_SCORE},
                                                       {"colour", TGT_SCORE},
                                                       {"", TGT_SCORE}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConvertTargetTypeStringToTargetType(c.text), c.type);
    }
}

TEST(LoadLevel, ReadsTheResourceOnceAndKeepsIt) {
    testing::TestWorld w(EmptyEngine());
    w.Overlay("LevelMap/Level_7.json", R"({"moves": 11, "targets": [{"type": 4, "amount": 50}]})");
    ASSERT_TRUE(GameManager::LoadLevel(7));
    // The file now says 22, but the second load succeeds from the cache and the level keeps its 11
    // moves. Code that changes a level's text has to clear levelsDic before loading again, as the
    // fuzz test does.
    w.Overlay("LevelMap/Level_7.json", R"({"moves": 22, "targets": [{"type": 4, "amount": 50}]})");
    ASSERT_TRUE(GameManager::LoadLevel(7));
    ASSERT_NE(GameManager::Level(7), nullptr);
    EXPECT_EQ(GameManager::Level(7)->moves, 11);
}

TEST(LoadLevel, AMissingOrDamagedLevelIsReportedAndNotCached) {
    struct Case {
        const char* name;
        int level;
        const char* text;  // null: no such resource
    };
    const Case cases[] = {
        {"missing", 500, nullptr},
        {"negative number", -3, nullptr},
        {"not JSON", 8, "{\"moves\": 3,"},
        {"an array", 8, "[1, 2]"},
        {"a wrong type", 8, R"({"moves": "many"})"},
        {"a target that is no object", 8, R"({"targets": [4]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four of the cases use level 8 and each ends with it loaded, so the next case can fail to
        // load it only if a new world starts with an empty level cache.
        testing::TestWorld w(EmptyEngine());
        const std::string path = "LevelMap/Level_" + std::to_string(c.level);
        if (c.text) w.Overlay(path + ".json", c.text);
        EXPECT_FALSE(GameManager::LoadLevel(c.level));
        EXPECT_TRUE(w.log().Contains("\"" + path + "\"", LogLevel::Error));
        EXPECT_EQ(GameManager::Level(c.level), nullptr);
        // Counted after the call to Level, so this also catches a lookup that leaves an empty
        // entry behind for a level that did not load.
        EXPECT_EQ(GameManager::levelsDic.count(c.level), 0u);
        if (!c.text) continue;
        // Once the file is right, the level loads: a failure is not remembered.
        w.Overlay(path + ".json", R"({"moves": 4})");
        EXPECT_TRUE(GameManager::LoadLevel(c.level));
    }
}

TEST(LoadLevel, AbsentKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    testing::TestWorld w(EmptyEngine());
    // The file is number 3 but says "level": 77. The cache key comes from the argument of
    // LoadLevel, and the field keeps what the text says, so the two may differ. Types are written
    // as numbers here, 6 being TGT_COLOR.
    w.Overlay("LevelMap/Level_3.json", R"({
        "moves": 9, "designer": "someone", "level": 77,
        "targets": [{"type": 6, "amount": 5, "extra": true}, {"type": 1}],
        "elements": [{"type": 1, "x": 2, "y": 9, "ice": true, "iceType": -1},
                     {"type": 2, "x": 0, "y": 0, "amount": 2}]
    })");
    ASSERT_TRUE(GameManager::LoadLevel(3));
    const LevelDataModule& level = *GameManager::Level(3);
    EXPECT_EQ(level.moves, 9);
    EXPECT_EQ(level.level, 77);
    EXPECT_EQ(level.maxShapeSize, 0);
    EXPECT_EQ(level.maxSquareSize, 0);
    EXPECT_EQ(level.fruitChance, 0);
    ASSERT_EQ(level.targets.size(), 2u);
    EXPECT_EQ(level.targets[0].type, TGT_COLOR);
    EXPECT_EQ(level.targets[0].amount, 5);
    EXPECT_EQ(level.targets[0].color, 0);
    EXPECT_EQ(level.targets[1].amount, 0);
    ASSERT_EQ(level.elements.size(), 2u);
    EXPECT_EQ(level.elements[0].color, 0);
    EXPECT_FALSE(level.elements[0].fruit);
    // The -1 comes through as written; reading neither resets it nor refuses the level.
    EXPECT_EQ(level.elements[0].iceType, -1);
    EXPECT_EQ(level.elements[1].amount, 2);
    EXPECT_FALSE(level.elements[1].ice);
}

// ---- the shipped data ----

TEST(ShippedData, EveryLevelParsesWithAGoalAndCellsOnTheBoard) {
    testing::TestWorld w(EmptyEngine());
    for (int n = 1; n <= 99; ++n) {
        SCOPED_TRACE("Level_" + std::to_string(n));
        ASSERT_TRUE(GameManager::LoadLevel(n));
        const LevelDataModule& level = *GameManager::Level(n);
        ASSERT_FALSE(level.targets.empty());
        // The check takes TGT_COMBO and TGT_COLOR as the two ends of the goal types, so a type
        // added outside them needs new bounds here. It looks at the first target only.
        EXPECT_GE(level.targets[0].type, TGT_COMBO);
        EXPECT_LE(level.targets[0].type, TGT_COLOR);
        EXPECT_GT(level.moves, 0);
        for (const LeveDataElementModule& e : level.elements) {
            EXPECT_TRUE(e.x >= 0 && e.x <= 9 && e.y >= 0 && e.y <= 9) << e.x << "," << e.y;
            EXPECT_TRUE(e.color >= 0 && e.color <= 7) << e.color;
        }
    }
}

TEST(ShippedData, ShapePoolParsesCleanly) {
    testing::TestWorld w(EmptyEngine());
    GameManager::LoadData();
    EXPECT_FALSE(w.log().Contains("BlockData", LogLevel::Error));
    // A faulty pool is left empty by LoadData, and the loop below would then pass without testing
    // a single shape.
    ASSERT_FALSE(GameManager::listBlockData.empty());
    for (size_t id = 0; id < GameManager::listBlockData.size(); ++id)
        EXPECT_FALSE(Squares(GameManager::listBlockData[id]).empty()) << "shape " << id;
}

TEST(ShippedData, TextsHaveEveryKeyInEveryLanguage) {
    testing::TestWorld w(EmptyEngine());
    GameManager::LoadTexts();
    EXPECT_FALSE(w.log().Contains("texts", LogLevel::Error));
    const std::vector<std::string> codes{"en", "ru", "de", "es", "fr", "it",
                                         "pt", "tr", "nl", "pl", "ja"};
    // The size is taken before any lookup with [], which would add a missing language and change
    // the count. Equal sizes, together with the count check for each code below, mean that the
    // languages are exactly these.
    EXPECT_EQ(GameManager::gameTextsDic.size(), codes.size());

    // The raw file is read beside the loaded texts because a misspelt or extra key shows only
    // there. Parsing without exceptions turns bad JSON into a discarded value, which the is_object
    // check then stops.
    std::ifstream in(testing::ShippedAssets() / "texts.json");
    const nlohmann::json raw = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(raw.is_object());
    EXPECT_EQ(raw.size(), codes.size());
    std::set<std::string> keys;
// The key list is expanded twice: here each key becomes a string, and further down a field of the
// loaded record. A new key joins both checks by itself, but the expected count of 66 must be
// raised by hand.
#define X(key) keys.insert(#key);
    TF_GAME_TEXT_KEYS(X)
#undef X
    ASSERT_EQ(keys.size(), 66u);

    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        // Asserted before the [] lookup, which would otherwise create the entry it is asked for.
        ASSERT_TRUE(GameManager::gameTextsDic.count(code));
        const auto& element = GameManager::gameTextsDic[code];
        ASSERT_TRUE(element.has_value());
#define X(key) EXPECT_FALSE(element->key.empty()) << #key;
        TF_GAME_TEXT_KEYS(X)
#undef X
        ASSERT_TRUE(raw.contains(code));
        std::set<std::string> present;
        for (auto& [key, value] : raw[code].items()) {
            present.insert(key);
            EXPECT_TRUE(value.is_string()) << key;
        }
        // Comparing whole sets works both ways: a key missing from this language and a key the
        // game does not know each make them differ.
        EXPECT_EQ(present, keys) << "no key misspelt, none extra";
    }
}

// A damaged text costs only itself: the language's other texts and the other languages stay.
TEST(LoadTexts, ATextOrLanguageThatCannotBeReadIsLeftOutAndNamed) {
    testing::TestWorld w(EmptyEngine());
    // One fault of each size: a number in place of one text empties only en.win, while a list in
    // place of a language leaves "ru" without a value. The warning names the first as language and
    // key, the second by the language alone.
    w.Overlay("texts.json", R"({"en": {"win": 5, "ok": "OK"}, "ru": [], "de": {"ok": "Gut"}})");
    GameManager::LoadTexts();
    ASSERT_TRUE(GameManager::gameTextsDic["en"].has_value());
    EXPECT_EQ(GameManager::gameTextsDic["en"]->win, "");
    EXPECT_EQ(GameManager::gameTextsDic["en"]->ok, "OK");
    EXPECT_FALSE(GameManager::gameTextsDic["ru"].has_value());
    EXPECT_EQ(GameManager::gameTextsDic["de"]->ok, "Gut");
    EXPECT_TRUE(
        w.log().Contains("Texts resource \"texts\" has texts that cannot be read, left "
                         "empty: en.win, ru",
                         LogLevel::Warning));
}

}  // namespace
}  // namespace tf
