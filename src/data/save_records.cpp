#include "data/save_records.h"

namespace tf {

nlohmann::ordered_json ToOrderedJson(const DataSaveModule& r) {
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
