#pragma once
// A store between the game and its real one that counts what the game writes (the values set
// under each key, the flushes that commit anything) and shows a test what each committing flush
// is about to make durable; and what a second connection reads from a prefs.db, which is what a
// game killed at that moment leaves.
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/key_value_store.h"

namespace tf::testing {

class WatchedStore : public KeyValueStore {
  public:
    explicit WatchedStore(std::unique_ptr<KeyValueStore> inner) : inner_(std::move(inner)) {}

    std::optional<std::string> GetString(std::string_view key) const override {
        return inner_->GetString(key);
    }
    void SetString(std::string_view key, std::string_view value) override {
        Wrote(key);
        inner_->SetString(key, value);
    }
    std::optional<int> GetInt(std::string_view key) const override { return inner_->GetInt(key); }
    void SetInt(std::string_view key, int value) override {
        Wrote(key);
        inner_->SetInt(key, value);
    }
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    void DeleteKey(std::string_view key) override {
        Wrote(key);
        inner_->DeleteKey(key);
    }
    bool Flush() override {
        if (pending_) {
            ++commits;
            // Every value is read as the flush is about to commit it, all pending writes at once.
            if (onCommit) onCommit(*this);
        }
        pending_ = false;
        return inner_->Flush();
    }

    // Values set (or deleted) under KEY so far.
    int Writes(std::string_view key) const {
        auto it = writes_.find(key);
        return it == writes_.end() ? 0 : it->second;
    }
    // Flushes that had anything to commit.
    int commits = 0;
    std::function<void(const KeyValueStore&)> onCommit;

  private:
    void Wrote(std::string_view key) {
        ++writes_[std::string(key)];
        pending_ = true;
    }

    std::unique_ptr<KeyValueStore> inner_;
    std::map<std::string, int, std::less<>> writes_;
    bool pending_ = false;
};

// What a second connection reads under KEY: the state of the file, not of the game's memory.
inline std::optional<std::string> StoredOnDisk(const std::filesystem::path& db,
                                               const std::string& key) {
    sqlite3* conn = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(conn, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                if (const unsigned char* t = sqlite3_column_text(st, 0))
                    value = std::string(reinterpret_cast<const char*>(t));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(conn);
    return value;
}

}  // namespace tf::testing
