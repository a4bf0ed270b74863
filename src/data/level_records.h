#pragma once
// Level and shape definitions as the game's JSON resources hold them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_fields.h"

namespace tf {

// What a pre-set board cell is.
enum ElementType : int { ET_BLANK = 0, ET_FILL = 1, ET_DIRT = 2, ET_NOONE = 3 };

// What a level's goal counts.
enum TargetType : int {
    TGT_COMBO = 0,
    TGT_FRUIT = 1,
    TGT_DIRT = 2,
    TGT_DOUBLE = 3,
    TGT_SCORE = 4,
    TGT_ICE = 5,
    TGT_COLOR = 6,
};

// Block colours 1 … 7; 0 stands for no colour (an empty cell).
enum BlockColor : int { BC_0 = 1, BC_1, BC_2, BC_3, BC_4, BC_5, BC_6 };

// A pre-set board cell of a level.
struct LeveDataElementModule {
    int type = 0;  // ElementType
    int x = 0;
    int y = 0;
    int color = 0;  // BlockColor
    bool fruit = false;
    int fruitColor = 0;  // BlockColor
    bool ice = false;
    int iceType = 0;  // −1, 0, 1: ice level 3; 2: level 2; 3: level 1; other: no ice
    int amount = 0;   // dirt layers
};

// A level's goal: what is counted, how many, and for colour and fruit goals which colour.
struct TargetModule {
    int type = 0;  // TargetType
    int amount = 0;
    int color = 0;  // BlockColor
};

// One level: the whole content of LevelMap/Level_N.
struct LevelDataModule {
    std::vector<LeveDataElementModule> elements;
    std::vector<TargetModule> targets;
    int moves = 0;
    int maxShapeSize = 0;
    int maxSquareSize = 0;
    int iceChance = 0;
    int fruitChance = 0;
    int fruitMode = 0;
    int level = 0;
};

// A shape: squares in a 5×5 frame, blockGrid[i][j] with i the column from the left and j the
// row from the top; frame cell (2, 2) is the anchor that lands on the cell it is dropped on.
struct BlockModule {
    std::array<std::array<int, 5>, 5> blockGrid{};
    int shapeSize = 0;
    int squareSize = 0;
    bool IsSquare(int i, int j) const {
        return i >= 0 && i < 5 && j >= 0 && j < 5 && blockGrid[i][j] == 1;
    }
};

// The shape pool resource: one string per shape, in id order.
struct BlockData {
    std::vector<std::string> blockData;
};

// Level records read one key per field (platform/json_fields.h): absent keys keep their zeros,
// unknown keys are ignored, and a value a field cannot hold refuses the whole level.
void VisitFields(json_fields::RecordOf<LeveDataElementModule> auto& e, auto&& visit) {
    visit("type", e.type);
    visit("x", e.x);
    visit("y", e.y);
    visit("color", e.color);
    visit("fruit", e.fruit);
    visit("fruitColor", e.fruitColor);
    visit("ice", e.ice);
    visit("iceType", e.iceType);
    visit("amount", e.amount);
}
void VisitFields(json_fields::RecordOf<TargetModule> auto& t, auto&& visit) {
    visit("type", t.type);
    visit("amount", t.amount);
    visit("color", t.color);
}
void VisitFields(json_fields::RecordOf<LevelDataModule> auto& level, auto&& visit) {
    visit("elements", level.elements);
    visit("targets", level.targets);
    visit("moves", level.moves);
    visit("maxShapeSize", level.maxShapeSize);
    visit("maxSquareSize", level.maxSquareSize);
    visit("iceChance", level.iceChance);
    visit("fruitChance", level.fruitChance);
    visit("fruitMode", level.fruitMode);
    visit("level", level.level);
}
void VisitFields(json_fields::RecordOf<BlockData> auto& b, auto&& visit) {
    visit("blockData", b.blockData);
}

ElementType ConvertElementTypeStringToElementType(std::string_view text);
TargetType ConvertTargetTypeStringToTargetType(std::string_view text);

// Reads one shape string ("111,010_4_3"). Damaged strings give nullopt with the reason in
// `error`; a character that is not a digit or a column past the fifth is skipped and noted.
std::optional<BlockModule> ParseBlockString(std::string_view text, std::string* error);

}  // namespace tf
