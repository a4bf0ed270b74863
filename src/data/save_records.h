#pragma once
// The player's saved progress: one record, stored whole as JSON under "fuckyou" with its
// fields in this order.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// Reading the record: the fields the text holds replace those of `record`, the others stay as
// they are (so a caller can start from the first-run values); unknown keys are ignored, and a
// value a field cannot hold refuses the record (see json_fields.h).
void from_json(const nlohmann::json& j, StageModule& stage);
void from_json(const nlohmann::json& j, DataSaveModule& record);

// Reading a damaged record, field by field: every field that reads replaces that of `record`;
// one that does not keeps what `record` holds (the caller's first-run value) and its name is
// added to `unread` ("coin", "board", "stagesList" when the list is no list, "stagesList[3]"
// for an entry that is no object, "stagesList[3].stars"). Each stage entry is read on its own,
// so one damaged entry costs only its own fields. Throws nlohmann::json::exception, like
// from_json, only when `j` is not an object.
void ReadSalvaging(const nlohmann::json& j, DataSaveModule& record,
                   std::vector<std::string>& unread);

// The stored form, keys in the record's field order (readers accept any order).
nlohmann::ordered_json ToOrderedJson(const DataSaveModule& record);

// Lengths every reader of the record relies on.
constexpr int kStageRecordCount = 100;
constexpr int kTraySize = 3;

}  // namespace tf
