#pragma once
// The persistent key-value store of strings and integers. Writes are kept until Flush, which
// stores them all in one transaction: a process killed during a save leaves the old values or
// the new ones, never a mix.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tf {

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual std::optional<int> GetInt(std::string_view key) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Writes pending changes to disk; false (and a logged error) when that failed.
    virtual bool Flush() = 0;
};

// The SQLite store in FILE (table prefs(key TEXT PRIMARY KEY, value)); null with a logged
// error when the file cannot be opened or created.
std::unique_ptr<KeyValueStore> OpenSqliteStore(const std::filesystem::path& file);

}  // namespace tf
