#include "data/game_manager.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "data/game_config.h"
#include "data/wallet.h"
#include "platform/app_services.h"
#include "platform/json_fields.h"
#include "platform/json_text.h"
#include "platform/keep_aside.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/wall_clock.h"

namespace tf {

namespace {

// Holds a stored counter to the values play can make of it. Out of them it is damage from
// outside the game; left as it is, the readers' arithmetic would overflow or lock every level.
void HoldInRange(const char* name, int& value, int lo, int hi) {
    // With the bounds used for heart, a stored 250 becomes 99 and -4 becomes 0; a value already in
    // range returns below without a log line.
    const int held = std::clamp(value, lo, hi);
    if (held == value) return;
    Log::Warning("<color=orange>The saved progress had " + std::string(name) + " " +
                 std::to_string(value) + ", out of " + std::to_string(lo) + " … " +
                 std::to_string(hi) + "; using " + std::to_string(held) + "</color>");
    value = held;
}

// The fields of a warning, the first few by name: a stage list damaged all through would
// otherwise make one line of hundreds of names.
std::string NameList(const std::vector<std::string>& names) {
    constexpr size_t kNamed = 12;
    std::string list;
    for (size_t i = 0; i < names.size() && i < kNamed; ++i) list += (i ? ", " : "") + names[i];
    if (names.size() > kNamed) list += " and " + std::to_string(names.size() - kNamed) + " more";
    return list;
}

}  // namespace

void GameManager::Attach(KeyValueStore* store, const TextResources* resources, const Clock* clock,
                         const AppServices* app) {
    store_ = store;
    resources_ = resources;
    clock_ = clock;
    app_ = app;
}

void GameManager::Reset() {
    listBlockData.clear();
    dataSave = DataSaveModule{};
    gameTextsDic.clear();
    uiTextsDic.clear();
    onLanguageChanged.Clear();
    Wallet::changed.Clear();
    levelsDic.clear();
    xCount = yCount = 10;
    currentLevel = 1;
    store_ = nullptr;
    resources_ = nullptr;
    clock_ = nullptr;
    app_ = nullptr;
    saveDue_ = false;
}

int64_t GameManager::NowTicks() {
    return LocalMillisToTicks(clock_ ? clock_->LocalUnixMillis() : SystemClock().LocalUnixMillis());
}

void GameManager::LoadDataSaved() {
    levelsDic.clear();
    std::optional<std::string> stored = store_ ? store_->GetString(kSaveKey) : std::nullopt;
    if (stored && !stored->empty()) {
        // A field the text lacks keeps its first-run value: a record without levelMax still
        // has level 1 open. So does a field that does not read: damage in the board or one
        // stage entry must not take the coins and the levels won with it. The language is the
        // player's choice (or the one the record was made in), never the device's of today.
        DataSaveModule record = FirstRunRecord(std::string(GameConfig::default_language));
        std::vector<std::string> unread;
        std::optional<std::string> notRead;
        try {
            json_fields::ReadSalvaging(ParseJsonText(*stored), record, unread);
        } catch (const nlohmann::json::exception& e) {
            notRead = e.what();
        }
        if (!notRead) {
            PadRecord(record);
            HoldCountersInRange(record);
            dataSave = std::move(record);
            if (unread.empty()) return;
            const std::string kept = KeepUnreadable(*stored);
            Log::Warning("<color=orange>The saved progress is partly unreadable; kept under \"" +
                         kept + "\"; reset to first-run values: " + NameList(unread) + "</color>");
            // The mended record goes to disk at once, in the transaction that keeps the old
            // text aside.
            SaveData();
            SaveNow();
            return;
        }
        // Not JSON, or not an object: nothing in it can be told apart.
        const std::string kept = KeepUnreadable(*stored);
        Log::Error("<color=red>The saved progress is unreadable (" + *notRead + "); kept under \"" +
                   kept + "\", starting from a new record</color>");
    }
    dataSave = FirstRunRecord(FirstRunLanguage());
    // On disk before the game goes on: a first run killed at once starts as a first run again.
    SaveData();
    SaveNow();
}

// Nothing of the player's is thrown away: every distinct unreadable text is kept under a key
// of its own for recovery, and none replaces one kept before.
std::string GameManager::KeepUnreadable(const std::string& text) {
    const KeptAside kept = KeepAsideName(kSaveKey, [&](const std::string& key) {
        std::optional<bool> same;
        if (store_->HasKey(key)) same = store_->GetString(key) == text;
        return same;
    });
    if (!kept.alreadyKept) store_->SetString(kept.name, text);
    return kept.name;
}

std::string GameManager::FirstRunLanguage() {
    if (app_)
        for (const std::string& code : app_->PreferredLanguages())
            if (IsLanguageCode(code)) return code;
    return std::string(GameConfig::default_language);
}

DataSaveModule GameManager::FirstRunRecord(const std::string& language) {
    DataSaveModule record;
    record.language = language;
    record.levelMax = 1;
    record.lastLevel = 1;
    record.coin = record.bestScore = record.currentScore = 0;
    record.isMusicOn = record.isSoundOn = true;
    for (int i = 0; i < xCount * yCount; ++i) {
        record.board.push_back(0);
        record.boardColor.push_back(0);
        if (i < kTraySize) {
            record.startIds.push_back(-1);
            record.startBlockColor.push_back(-1);
        }
    }
    record.nextHeartTime = NowTicks();
    record.heart = 5;
    record.startBlockVisible = {1, 1, 1};
    record.stagesList.assign(kStageRecordCount, StageModule{});
    return record;
}

void GameManager::HoldCountersInRange(DataSaveModule& r) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // The lower bound is 1, not 0, so a damaged record still leaves level 1 open.
    HoldInRange("levelMax", r.levelMax, 1, kStageRecordCount);
    HoldInRange("lastLevel", r.lastLevel, 1, kStageRecordCount);
    HoldInRange("heart", r.heart, 0, kMaxStoredLives);
    HoldInRange("coin", r.coin, 0, kMax);
    HoldInRange("currentScore", r.currentScore, 0, kMax);
    HoldInRange("bestScore", r.bestScore, 0, kMax);
    HoldInRange("comboMatchCount", r.comboMatchCount, 0, kMax);
    for (StageModule& stage : r.stagesList) {
        HoldInRange("stars", stage.stars, 0, 3);
        HoldInRange("a best score", stage.bestScore, 0, kMax);
    }
}

// Every reader indexes these lists directly; a short list from an older or damaged record is
// filled up rather than read past its end.
void GameManager::PadRecord(DataSaveModule& record) {
    const size_t cells = static_cast<size_t>(xCount * yCount);
    if (record.stagesList.size() < kStageRecordCount) record.stagesList.resize(kStageRecordCount);
    if (record.board.size() < cells) record.board.resize(cells, 0);
    if (record.boardColor.size() < cells) record.boardColor.resize(cells, 0);
    if (record.startIds.size() < kTraySize) record.startIds.resize(kTraySize, -1);
    if (record.startBlockColor.size() < kTraySize) record.startBlockColor.resize(kTraySize, -1);
    if (record.startBlockVisible.size() < kTraySize) record.startBlockVisible.resize(kTraySize, 1);
}

// A coin landing is a change; a row of them lands in one frame. Each change only marks the
// record, which is written once at the frame's end: one serialisation and one store write a
// frame at most, and never a change left unwritten past the frame it was made in.
void GameManager::SaveData() {
    saveDue_ = true;
}

void GameManager::SaveNow() {
    if (!store_) return;
    if (std::exchange(saveDue_, false)) store_->SetString(kSaveKey, ToOrderedJson(dataSave).dump());
    store_->Flush();
}

void GameManager::SaveChanged() {
    if (saveDue_) SaveNow();
}

bool GameManager::LoadLevel(int level) {
    if (levelsDic.count(level)) return true;
    const std::string path = "LevelMap/Level_" + std::to_string(level);
    auto text = resources_ ? resources_->Load(path) : std::nullopt;
    if (!text) {
        Log::Error("<color=red>Level resource \"" + path + "\" is missing</color>");
        return false;
    }
    try {
        LevelDataModule data;
        json_fields::Read(ParseJsonText(*text), data);
        levelsDic.emplace(level, std::move(data));
        return true;
    } catch (const nlohmann::json::exception& e) {
        Log::Error("<color=red>Level resource \"" + path + "\" is malformed: " + e.what() +
                   "</color>");
        return false;
    }
}

// Looks only for the resource without parsing it, so LoadLevel can still fail on a level reported
// here.
bool GameManager::LevelExists(int level) {
    if (levelsDic.count(level)) return true;
    return level >= 1 && resources_ &&
           resources_->Find("LevelMap/Level_" + std::to_string(level) + ".json");
}

// Never loads anything: null until LoadLevel has succeeded for this number. Adding other levels
// keeps the pointer valid, as std::map does not move its elements.
const LevelDataModule* GameManager::Level(int level) {
    auto it = levelsDic.find(level);
    return it == levelsDic.end() ? nullptr : &it->second;
}

// The pool is taken whole or not at all: a shape id is its index, so leaving a damaged shape
// out would renumber the rest (and the tray ids kept in the saved progress with them), and a
// pool with no shape cannot fill a tray. A refused pool leaves listBlockData empty; no level
// starts without one (SelectLevelControler::PlayLevel, GameplayControl::CreateBoard).
void GameManager::LoadData() {
    listBlockData.clear();
    const std::string head = "<color=red>Shape pool resource \"BlockData\" ";
    const std::string tail = "; no level can be played</color>";
    auto text = resources_ ? resources_->Load("BlockData") : std::nullopt;
    if (!text) {
        Log::Error(head + "is missing" + tail);
        return;
    }
    BlockData data;
    try {
        json_fields::Read(ParseJsonText(*text), data);
    } catch (const nlohmann::json::exception& e) {
        Log::Error(head + "is malformed: " + e.what() + tail);
        return;
    }
    if (data.blockData.empty()) {
        Log::Error(head + "is refused: it has no shape" + tail);
        return;
    }
    std::vector<BlockModule> pool;
    std::string faults;
    int faulty = 0;
    constexpr int kNamed = 3;  // faults named in the line; the rest are counted
    for (size_t i = 0; i < data.blockData.size(); ++i) {
        std::string problem;
        auto block = ParseBlockString(data.blockData[i], &problem);
        bool square = false;
        for (int x = 0; x < 5 && block && !square; ++x)
            for (int y = 0; y < 5 && !square; ++y) square = block->IsSquare(x, y);
        if (block && problem.empty() && !square) problem = "no square";
        if (problem.empty()) {
            pool.push_back(*block);
            continue;
        }
        if (++faulty <= kNamed)
            faults += std::string(faults.empty() ? "" : "; ") + "shape " + std::to_string(i) +
                      " \"" + data.blockData[i] + "\": " + problem;
    }
    if (faulty > 0) {
        if (faulty > kNamed) faults += " (and " + std::to_string(faulty - kNamed) + " more)";
        Log::Error(head + "is refused: " + faults + tail);
        return;
    }
    listBlockData = std::move(pool);
}

void GameManager::LoadTexts() {
    GameText texts;
    auto text = resources_ ? resources_->Load("texts") : std::nullopt;
    if (!text) {
        Log::Error("<color=red>Texts resource \"texts\" is missing</color>");
    } else {
        try {
            std::vector<std::string> unread;
            json_fields::ReadSalvaging(ParseJsonText(*text), texts, unread);
            if (!unread.empty())
                Log::Warning(
                    "<color=orange>Texts resource \"texts\" has texts that cannot be "
                    "read, left empty: " +
                    NameList(unread) + "</color>");
        } catch (const nlohmann::json::exception& e) {
            Log::Error(std::string("<color=red>Texts resource \"texts\" is malformed: ") +
                       e.what() + "</color>");
        }
    }
    gameTextsDic.clear();
#define X(code) gameTextsDic[#code] = texts.code;
    TF_GAME_TEXT_LANGUAGES(X)
#undef X

    uiTextsDic.clear();
    auto ui = resources_ ? resources_->Load("texts_ui") : std::nullopt;
    if (!ui) {
        Log::Error("<color=red>Texts resource \"texts_ui\" is missing</color>");
    } else {
        try {
            uiTextsDic = ParseUiTexts(ParseJsonText(*ui));
        } catch (const nlohmann::json::exception& e) {
            Log::Error(std::string("<color=red>Texts resource \"texts_ui\" is malformed: ") +
                       e.what() + "</color>");
        }
    }
    // Labels made before the texts were read (the popups that outlive every scene) take theirs.
    onLanguageChanged.Raise();
}

std::string GameManager::UiText(const std::string& key) {
    // With "de" saved, "de" is searched first and then "en". The fallback works per key, so one
    // missing translation does not affect the others; a text that is present but empty is returned
    // as it is.
    for (const std::string& code : {dataSave.language, std::string("en")}) {
        auto language = uiTextsDic.find(code);
        if (language == uiTextsDic.end()) continue;
        auto text = language->second.find(key);
        if (text != language->second.end()) return text->second;
    }
    return {};
}

std::string GameManager::FormatCount(long long value) {
    // Grouping from four digits on unless the language's texts say from how many; a value
    // that is not a plain number there is content damage, and the usual four are used.
    int groupFrom = 4;
    const std::string from = UiText("groupingFrom");
    int read = 0;
    const auto [end, error] = std::from_chars(from.data(), from.data() + from.size(), read);
    if (error == std::errc() && end == from.data() + from.size() && read > 0) groupFrom = read;
    return GroupDigits(value, UiText("thousandsSeparator"), groupFrom);
}

bool GameManager::SetLanguage(const std::string& code) {
    // Refusing the current language here also spares a needless save and a refresh of every label.
    if (!IsLanguageCode(code) || code == dataSave.language) return false;
    dataSave.language = code;
    SaveData();
    // Raised last because listeners read their texts through dataSave.language, which must already
    // hold the new code.
    onLanguageChanged.Raise();
    return true;
}

// Unlike UiText, this does not fall back to English. The reference points into gameTextsDic, so it
// should not be held across LoadTexts or Reset.
const GameTextElement& GameManager::Texts() {
    static const GameTextElement kEmpty;
    auto it = gameTextsDic.find(dataSave.language);
    if (it == gameTextsDic.end() || !it->second) return kEmpty;
    return *it->second;
}

int GameManager::GetRandomBlockId(Random& random) {
    return DrawShapeId(random, listBlockData, Level(currentLevel), currentLevel);
}

int GameManager::DrawShapeId(Random& random, const std::vector<BlockModule>& pool,
                             const LevelDataModule* level, int levelNumber) {
    const int count = static_cast<int>(pool.size());
    if (count == 0) {
        Log::Error("<color=red>The shape pool is empty: no shape for the tray</color>");
        return -1;
    }
    const int a = random.Range(0, count);
    const int maxShape = level ? level->maxShapeSize : 0,
              maxSquare = level ? level->maxSquareSize : 0;
    if (maxShape <= 0 && maxSquare <= 0) return a;
    auto passes = [&](int id) {
        const BlockModule& b = pool[static_cast<size_t>(id)];
        return (maxShape < 1 || b.shapeSize <= maxShape) &&
               (maxSquare < 1 || b.squareSize <= maxSquare);
    };
    if (passes(a)) return a;
    bool any = false;
    for (int id = 0; id < count && !any; ++id) any = passes(id);
    if (!any) {
        // Drawing on would never end; the level's caps are a data fault.
        Log::Error("<color=red>Level " + std::to_string(levelNumber) +
                   ": no shape meets maxShapeSize " + std::to_string(maxShape) +
                   " and maxSquareSize " + std::to_string(maxSquare) +
                   "; drawing from the whole pool</color>");
        return a;
    }
    for (;;) {
        const int id = random.Range(0, count);
        if (passes(id)) return id;
    }
}

StageModule* GameManager::Stage(int level) {
    // The level number is the index itself, with no shift by one, so a list of N records serves 0
    // to N-1 and callers must handle null. The pointer lasts until dataSave or its stagesList is
    // replaced.
    if (level < 0 || static_cast<size_t>(level) >= dataSave.stagesList.size()) return nullptr;
    return &dataSave.stagesList[static_cast<size_t>(level)];
}

}  // namespace tf
