#pragma once
// The static game store: the shape pool, the levels read so far, the saved progress, the texts,
// the board size and the level being played. It lives for the whole process; the start-up
// loader fills it once.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/game_texts.h"
#include "data/level_records.h"
#include "data/save_records.h"
#include "platform/event.h"

namespace tf {

class AppServices;
class Clock;
class Random;
class KeyValueStore;
class TextResources;

class GameManager {
  public:
    static inline std::vector<BlockModule> listBlockData;
    static inline DataSaveModule dataSave;
    static inline std::map<std::string, std::optional<GameTextElement>> gameTextsDic;
    static inline UiTexts uiTextsDic;
    static inline std::map<int, LevelDataModule> levelsDic;
    // Raised after the saved language has changed or the texts have been read; open labels
    // read their texts again.
    static inline Event<> onLanguageChanged;
    static inline int xCount = 10;
    static inline int yCount = 10;
    static inline int currentLevel = 1;

    // The store, resources and clock the game data is read from and saved to.
    static void Attach(KeyValueStore* store, const TextResources* resources, const Clock* clock,
                       const AppServices* app = nullptr);
    // Back to a process's first moment, the services detached; the game session does this on
    // either side of a run.
    static void Reset();

    // Reads the saved progress, or builds and saves the first-run record. A record with fields
    // that do not read is kept aside; what reads of it is used, the rest takes its first-run
    // values, and the mended record is saved.
    static void LoadDataSaved();
    // The progress has changed: it is stored under "fuckyou" and flushed at the end of this
    // frame (SaveChanged, the engine's frame save), once however many changes the frame made.
    static void SaveData();
    // Stores the progress if it has changed and flushes the store at once: the record and
    // whatever else the store holds pending (an order's new state) in one transaction.
    static void SaveNow();
    // The frame's save: SaveNow when the progress changed since it was last stored.
    static void SaveChanged();
    // Whether the progress is saved to STORE.
    static bool SavesTo(const KeyValueStore& store) { return store_ == &store; }
    // Reads LevelMap/Level_N into the level cache unless it is there; false (logged) when the
    // level cannot be read, and nothing is cached for it.
    static bool LoadLevel(int level);
    // Whether the game has a level resource for this number.
    static bool LevelExists(int level);
    // The cached level, or null.
    static const LevelDataModule* Level(int level);
    // Reads the shape pool ("BlockData"), whole or not at all: a pool that is empty or damaged
    // anywhere (a shape text out of its format, a shape with no square) is refused with one
    // error line and leaves listBlockData empty, and then no level starts.
    static void LoadData();
    // Reads "texts" into gameTextsDic and "texts_ui" into uiTextsDic.
    static void LoadTexts();
    // The texts of the saved language; empty texts when that language is missing.
    static const GameTextElement& Texts();
    // The game's own text KEY in the saved language, else in English, else empty.
    static std::string UiText(const std::string& key);
    // A count of coins (or anything else) as the saved language writes numbers: "51,982" in
    // English, "51.982" in German.
    static std::string FormatCount(long long value);
    // Makes CODE the saved language, saves and tells the open labels. An unknown code or the
    // language already in use changes nothing; returns whether the language changed.
    static bool SetLanguage(const std::string& code);
    // The stage record of a level, or null when the level has none.
    static StageModule* Stage(int level);

    // A shape id for the tray under the current level's size caps. Caps that no shape of the
    // pool meets are logged and the whole pool is drawn from; -1 for an empty pool.
    static int GetRandomBlockId(Random& random);
    // The same draw from a given pool under a given level's caps (none without a level); the
    // number names the level in the log.
    static int DrawShapeId(Random& random, const std::vector<BlockModule>& pool,
                           const LevelDataModule* level, int levelNumber);

    // The current local time in ticks.
    static int64_t NowTicks();

    static constexpr const char* kSaveKey = "fuckyou";
    // The first unreadable record is kept under this key, later distinct ones under
    // "fuckyou.unreadable.1", ".2", …
    static constexpr const char* kUnreadableKey = "fuckyou.unreadable";
    // Lives bought are not capped at the refill cap; this is far above what play can reach.
    static constexpr int kMaxStoredLives = 99;

  private:
    static DataSaveModule FirstRunRecord(const std::string& language);
    // The first of the device's languages the game has texts for, else the default one.
    static std::string FirstRunLanguage();
    static void PadRecord(DataSaveModule& record);
    static void HoldCountersInRange(DataSaveModule& record);
    // Keeps TEXT aside under the first free "fuckyou.unreadable…" key (or the one holding it
    // already) and returns that key.
    static std::string KeepUnreadable(const std::string& text);
    static inline KeyValueStore* store_ = nullptr;
    static inline const TextResources* resources_ = nullptr;
    static inline const Clock* clock_ = nullptr;
    static inline const AppServices* app_ = nullptr;
    // Changed since it was last stored.
    static inline bool saveDue_ = false;
};

}  // namespace tf
