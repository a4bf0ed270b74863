/*
 * Reads the progress record from JSON in two ways and builds its stored form. The VisitFields
 * overloads pair each key with its field, and both readers run over them: from_json lets the first
 * bad value throw, while ReadSalvaging goes through TryReadField and SalvageStages, which add the
 * names of what did not read to unread. ToOrderedJson lists the keys by hand, so a field added to
 * VisitFields needs a line there too.
 */
#include "data/save_records.h"

#include <type_traits>
#include <utility>

#include "platform/json_fields.h"

namespace tf {

namespace {

// Every field of a record with its key, for the strict and the salvaging reader alike.
template <class Visit>
void VisitFields(StageModule& s, Visit&& visit) {
    visit("level", s.level);
    visit("score", s.score);
    visit("bestScore", s.bestScore);
    visit("stars", s.stars);
}

// Values are looked up by key, so this order does not affect what is read; it sets the order of
// the names in unread.
template <class Visit>
void VisitFields(DataSaveModule& r, Visit&& visit) {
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

// KEY of J into FIELD when it reads; false, and FIELD as it was, when it does not (a list with
// one bad item is not read at all: half a board is no board).
template <class T>
bool TryReadField(const nlohmann::json& j, const char* key, T& field) {
    // Reading into a copy keeps field whole when the read throws. An absent key leaves the copy
    // equal to field and counts as read.
    T value = field;
    try {
        json_fields::ReadField(j, key, value);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    field = std::move(value);
    return true;
}

// The stage list entry by entry: an entry that is no object starts from zero, and in one that
// is, each field that does not read does.
void SalvageStages(const nlohmann::json& j, std::vector<StageModule>& stages,
                   std::vector<std::string>& unread) {
    const auto list = j.find("stagesList");
    // An absent or null list keeps the stages the caller put in the record and is not reported.
    if (list == j.end() || list->is_null()) return;
    if (!list->is_array()) {
        unread.push_back("stagesList");
        return;
    }
    std::vector<StageModule> read;
    read.reserve(list->size());
    for (size_t n = 0; n < list->size(); ++n) {
        const nlohmann::json& item = (*list)[n];
        const std::string name = "stagesList[" + std::to_string(n) + "]";
        StageModule stage;
        if (item.is_object()) {
            // For the list [{}, 7, {"stars": "x"}] this gives three zeroed stages and the names
            // "stagesList[1]" and "stagesList[2].stars".
            VisitFields(stage, [&](const char* key, auto& field) {
                if (!TryReadField(item, key, field)) unread.push_back(name + "." + key);
            });
        } else {
            unread.push_back(name);
        }
        // Added even when the item did not read, since an entry's place is its level: dropping
        // entry 3 would turn level 4's record into level 3's.
        read.push_back(stage);
    }
    stages = std::move(read);
}

}  // namespace

void from_json(const nlohmann::json& j, StageModule& s) {
    // Looking up a key in a value that is no object finds nothing, so without this check a list or
    // a number would pass as a record with every field absent.
    json_fields::RequireObject(j, "a stage record");
    VisitFields(s, [&](const char* key, auto& field) { json_fields::ReadField(j, key, field); });
}

// A throw part way leaves the fields visited earlier already replaced, so after a failure r may
// mix old and new values.
void from_json(const nlohmann::json& j, DataSaveModule& r) {
    json_fields::RequireObject(j, "the saved progress");
    VisitFields(r, [&](const char* key, auto& field) { json_fields::ReadField(j, key, field); });
}

void ReadSalvaging(const nlohmann::json& j, DataSaveModule& r, std::vector<std::string>& unread) {
    // Text that is no object still throws here, as there are no fields to salvage; callers must be
    // ready for that.
    json_fields::RequireObject(j, "the saved progress");
    VisitFields(r, [&](const char* key, auto& field) {
        // The field's type alone picks the stage reader, and SalvageStages looks up "stagesList"
        // itself, so a second field of this type would be filled from the same list.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>,
                                     std::vector<StageModule>>) {
            SalvageStages(j, field, unread);
        } else if (!TryReadField(j, key, field)) {
            unread.push_back(key);
        }
    });
}

nlohmann::ordered_json ToOrderedJson(const DataSaveModule& r) {
    // Made an array at once, so that an empty stage list is stored as [] and not as null.
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (const StageModule& s : r.stagesList)
        stages.push_back({{"level", s.level},
                          {"score", s.score},
                          {"bestScore", s.bestScore},
                          {"stars", s.stars}});
    // The ordered type keeps keys as they are first assigned, where plain nlohmann::json would
    // sort them by name; moving a line below changes the stored order.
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
