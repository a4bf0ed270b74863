/*
 * Moves the saved progress between JSON and its record. Reading overwrites the record in place,
 * key by key, while writing builds a new object. The key spellings in both directions must agree,
 * since a key stored under another name reads as absent and the old value silently stays.
 */
#include "data/save_records.h"

#include "platform/json_fields.h"

namespace tf {

void from_json(const nlohmann::json& j, StageModule& s) {
    using json_fields::ReadField;
    json_fields::RequireObject(j, "a stage record");
    ReadField(j, "level", s.level);
    ReadField(j, "score", s.score);
    ReadField(j, "bestScore", s.bestScore);
    ReadField(j, "stars", s.stars);
}

void from_json(const nlohmann::json& j, DataSaveModule& r) {
    using json_fields::ReadField;
    json_fields::RequireObject(j, "the saved progress");
    ReadField(j, "language", r.language);
    ReadField(j, "currentScore", r.currentScore);
    ReadField(j, "bestScore", r.bestScore);
    ReadField(j, "coin", r.coin);
    ReadField(j, "heart", r.heart);
    // The list is replaced whole, not merged: over 100 entries set by the caller, a text with 3
    // leaves 3, and a key absent from a stage gives 0.
    ReadField(j, "stagesList", r.stagesList);
    ReadField(j, "board", r.board);
    ReadField(j, "boardColor", r.boardColor);
    ReadField(j, "startIds", r.startIds);
    ReadField(j, "startBlockColor", r.startBlockColor);
    // The list holds int, so its entries must be numbers and true or false is refused; isSoundOn
    // below takes only true or false.
    ReadField(j, "startBlockVisible", r.startBlockVisible);
    ReadField(j, "isSoundOn", r.isSoundOn);
    ReadField(j, "isMusicOn", r.isMusicOn);
    ReadField(j, "comboMatchCount", r.comboMatchCount);
    ReadField(j, "isLoginedGoogle", r.isLoginedGoogle);
    ReadField(j, "isRate", r.isRate);
    ReadField(j, "lastLevel", r.lastLevel);
    ReadField(j, "levelMax", r.levelMax);
    ReadField(j, "nextHeartTime", r.nextHeartTime);
}

nlohmann::ordered_json ToOrderedJson(const DataSaveModule& r) {
    // Made an array from the start, so no stages are stored as []; a default value would be null,
    // which the reader refuses as a list.
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (const StageModule& s : r.stagesList)
        stages.push_back({{"level", s.level},
                          {"score", s.score},
                          {"bestScore", s.bestScore},
                          {"stars", s.stars}});
    nlohmann::ordered_json j;
    j["language"] = r.language;
    j["currentScore"] = r.currentScore;
    j["bestScore"] = r.bestScore;
    j["coin"] = r.coin;
    j["heart"] = r.heart;
    j["stagesList"] = std::move(stages);
    j["board"] = r.board;
    j["boardColor"] = r.boardColor;
    j["startIds"] = r.startIds;
    j["startBlockColor"] = r.startBlockColor;
    j["startBlockVisible"] = r.startBlockVisible;
    j["isSoundOn"] = r.isSoundOn;
    j["isMusicOn"] = r.isMusicOn;
    j["comboMatchCount"] = r.comboMatchCount;
    j["isLoginedGoogle"] = r.isLoginedGoogle;
    j["isRate"] = r.isRate;
    j["lastLevel"] = r.lastLevel;
    j["levelMax"] = r.levelMax;
    j["nextHeartTime"] = r.nextHeartTime;
    return j;
}

}  // namespace tf
