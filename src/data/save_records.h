#pragma once
// The player's saved progress: one record, stored whole as JSON under "fuckyou" with its
// fields in this order.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_fields.h"

namespace tf {

// One level's record; entry n of the list is level n (entry 0 is not used).
struct StageModule {
    int level = 0;
    int score = 0;
    int bestScore = 0;
    int stars = 0;
};

struct DataSaveModule {
    std::string language = "en";
    int currentScore = 0;
    int bestScore = 0;
    int coin = 0;
    int heart = 0;
    std::vector<StageModule> stagesList;
    std::vector<int> board;
    std::vector<int> boardColor;
    std::vector<int> startIds;
    std::vector<int> startBlockColor;
    std::vector<int> startBlockVisible;
    bool isSoundOn = false;
    bool isMusicOn = false;
    int comboMatchCount = 0;
    bool isLoginedGoogle = false;
    bool isRate = false;
    int lastLevel = 0;
    int levelMax = 0;
    int64_t nextHeartTime = 0;  // ticks of local time
};

// The record's fields with their keys, in stored order. Read with platform/json_fields.h: the
// fields the text holds replace those of the record, the others stay as they are (so a caller
// can start from the first-run values), unknown keys are ignored, and a value a field cannot hold
// refuses the record; a damaged record is read with json_fields::ReadSalvaging, which keeps the
// fields that read and names the others ("coin", "stagesList[3]", "stagesList[3].stars").
void VisitFields(json_fields::RecordOf<StageModule> auto& s, auto&& visit) {
    visit("level", s.level);
    visit("score", s.score);
    visit("bestScore", s.bestScore);
    visit("stars", s.stars);
}

void VisitFields(json_fields::RecordOf<DataSaveModule> auto& r, auto&& visit) {
    visit("language", r.language);
    visit("currentScore", r.currentScore);
    visit("bestScore", r.bestScore);
    visit("coin", r.coin);
    visit("heart", r.heart);
    visit("stagesList", r.stagesList);
    visit("board", r.board);
    visit("boardColor", r.boardColor);
    visit("startIds", r.startIds);
    visit("startBlockColor", r.startBlockColor);
    visit("startBlockVisible", r.startBlockVisible);
    visit("isSoundOn", r.isSoundOn);
    visit("isMusicOn", r.isMusicOn);
    visit("comboMatchCount", r.comboMatchCount);
    visit("isLoginedGoogle", r.isLoginedGoogle);
    visit("isRate", r.isRate);
    visit("lastLevel", r.lastLevel);
    visit("levelMax", r.levelMax);
    visit("nextHeartTime", r.nextHeartTime);
}

// The stored form, keys in the record's field order (readers accept any order).
inline nlohmann::ordered_json ToOrderedJson(const DataSaveModule& record) {
    return json_fields::Write<nlohmann::ordered_json>(record);
}

// Lengths every reader of the record relies on.
constexpr int kStageRecordCount = 100;
constexpr int kTraySize = 3;

}  // namespace tf
