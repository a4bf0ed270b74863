// The key-value store on SQLite: one row per key in prefs(key TEXT PRIMARY KEY, value), in
// prefs.db in the data folder. Values are read once at open; writes wait in memory until Flush
// stores them in one transaction, so a process killed mid-save keeps the old or the new record.
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <variant>

#include "platform/keep_aside.h"
#include "platform/key_value_store.h"
#include "platform/log.h"

namespace tf {
namespace {

using Value = std::variant<std::string, int>;

class SqliteStore : public KeyValueStore {
  public:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    ~SqliteStore() override {
        Flush();
        sqlite3_close(db_);
    }

    bool Load() {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &st, nullptr) !=
            SQLITE_OK) {
            Log::Error(std::string("<color=red>The preferences cannot be read: ") +
                       sqlite3_errmsg(db_) + "</color>");
            return false;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
            // The file may have been edited by hand; a row without a key is no preference.
            const unsigned char* keyText = sqlite3_column_text(st, 0);
            if (!keyText) continue;
            std::string key(reinterpret_cast<const char*>(keyText));
            if (sqlite3_column_type(st, 1) == SQLITE_INTEGER)
                values_[key] = static_cast<int>(sqlite3_column_int64(st, 1));
            else if (const unsigned char* text = sqlite3_column_text(st, 1))
                values_[key] = std::string(reinterpret_cast<const char*>(text),
                                           static_cast<size_t>(sqlite3_column_bytes(st, 1)));
        }
        sqlite3_finalize(st);
        // Part of the rows is no store: the game would miss its saved progress, start afresh
        // and write the new record over the player's.
        if (step != SQLITE_DONE) {
            Log::Error(std::string("<color=red>The preferences cannot be read to the end: ") +
                       sqlite3_errstr(step) + "</color>");
            return false;
        }
        return true;
    }

    std::optional<std::string> GetString(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
            return std::nullopt;
        return std::get<std::string>(it->second);
    }
    void SetString(std::string_view key, std::string_view value) override {
        Set(key, std::string(value));
    }
    std::optional<int> GetInt(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end() || !std::holds_alternative<int>(it->second)) return std::nullopt;
        return std::get<int>(it->second);
    }
    void SetInt(std::string_view key, int value) override { Set(key, value); }
    bool HasKey(std::string_view key) const override { return values_.count(key) != 0; }
    void DeleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return;
        values_.erase(it);
        pending_[std::string(key)] = std::nullopt;
    }

    bool Flush() override {
        if (pending_.empty()) return true;
        bool ok = Exec("BEGIN IMMEDIATE");
        sqlite3_stmt* put = nullptr;
        sqlite3_stmt* del = nullptr;
        ok = ok &&
             sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1,
                                &put, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr) ==
                 SQLITE_OK;
        for (auto& [key, value] : pending_) {
            if (!ok) break;
            sqlite3_stmt* st = value ? put : del;
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (value) {
                if (auto* s = std::get_if<std::string>(&*value))
                    sqlite3_bind_text(st, 2, s->data(), static_cast<int>(s->size()),
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_int64(st, 2, std::get<int>(*value));
            }
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        sqlite3_finalize(put);
        sqlite3_finalize(del);
        if (ok) ok = Exec("COMMIT");
        if (!ok) {
            Log::Error(std::string("<color=red>Saving the preferences failed: ") +
                       sqlite3_errmsg(db_) + "</color>");
            Exec("ROLLBACK");
            return false;
        }
        pending_.clear();
        return true;
    }

  private:
    void Set(std::string_view key, Value value) {
        values_[std::string(key)] = value;
        pending_[std::string(key)] = std::move(value);
    }
    bool Exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3* db_;
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
};

// What SQLite's own check finds wrong with the file: empty when it is sound. A damaged page can
// read as an empty table, which the game would take for a first run and write a new record
// over the player's progress. `damaged` tells such a file from one that is only busy.
std::string QuickCheck(sqlite3* db, bool& damaged) {
    damaged = false;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = SQLITE_ROW;
    std::string problem;
    while (rc == SQLITE_ROW && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        const std::string row = text ? reinterpret_cast<const char*>(text) : "";
        if (row == "ok") continue;
        damaged = true;
        if (!problem.empty()) problem += "; ";
        problem += row;
    }
    sqlite3_finalize(st);
    // One log line: the check lists its findings on lines of their own.
    std::replace(problem.begin(), problem.end(), '\n', ' ');
    if (rc != SQLITE_DONE && problem.empty()) {
        problem = sqlite3_errmsg(db);
        const int code = sqlite3_errcode(db) & 0xFF;
        damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    }
    return problem;
}

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the damaged file, with its write-ahead log, beside itself under a name no earlier copy
// holds (or finds it kept already); the file itself is left as it is. The copy's name, or
// empty when it could not be made.
std::string KeepDamagedFile(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path wal = file.string() + "-wal";
    const std::string bytes = FileBytes(file), walBytes = FileBytes(wal);
    const KeptAside kept = KeepAsideName(file.string(), [&](const std::string& name) {
        std::error_code ec;
        std::optional<bool> same;
        if (fs::exists(name, ec) || fs::exists(name + "-wal", ec))
            same = FileBytes(name) == bytes && FileBytes(name + "-wal") == walBytes;
        return same;
    });
    if (kept.alreadyKept) return kept.name;
    std::error_code ec;
    fs::copy_file(file, kept.name, ec);
    if (!ec && !walBytes.empty()) fs::copy_file(wal, kept.name + "-wal", ec);
    return ec ? std::string() : kept.name;
}

}  // namespace

std::unique_ptr<KeyValueStore> OpenSqliteStore(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        Log::Error("<color=red>Cannot open the preferences file " + file.string() + ": " +
                   (db ? sqlite3_errmsg(db) : "out of memory") + "</color>");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    bool damaged = false;
    if (const std::string problem = QuickCheck(db, damaged); !problem.empty()) {
        // Closing must not fold the write-ahead log into the damaged file: it stays as it was.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const std::string copy = damaged ? KeepDamagedFile(file) : std::string();
        sqlite3_close(db);
        Log::Error("<color=red>The preferences file " + file.string() + " failed its check (" +
                   problem + ")" + (copy.empty() ? "" : "; a copy is kept as " + copy) +
                   "</color>");
        return nullptr;
    }
    const char* setup =
        // Write-ahead logging: a commit is atomic and survives the process being killed, and
        // coins landing one after another do not each wait for the disk.
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)";
    char* err = nullptr;
    if (sqlite3_exec(db, setup, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error(std::string("<color=red>The preferences file is not usable: ") +
                   (err ? err : "?") + "</color>");
        sqlite3_free(err);
        sqlite3_close(db);
        return nullptr;
    }
    auto store = std::make_unique<SqliteStore>(db);
    if (!store->Load()) return nullptr;
    return store;
}

}  // namespace tf
