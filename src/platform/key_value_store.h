#pragma once
// The persistent key-value store of strings and integers. Writes are kept until Flush, which
// stores them all in one transaction: a process killed during a save leaves the old values or
// the new ones, never a mix.
#include <filesystem>
#include <functional>
#include <future>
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

// A store that stands in for one it hands every call on to, once it has it (see the two below).
class StoreStandIn : public KeyValueStore {
  public:
    std::optional<std::string> GetString(std::string_view key) const override;
    void SetString(std::string_view key, std::string_view value) override;
    std::optional<int> GetInt(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    bool Flush() override;

  protected:
    // The store the calls go to; KEY names the call's key (empty for a flush).
    virtual KeyValueStore& Opened(std::string_view key) const = 0;
};

// A store opened on a worker thread from the moment it is made, so the file's opening and
// check run beside the window's set-up; the first call waits for it if need be. `open` must
// return a store (its own fallback included) and may log.
class StoreOpenedAhead : public StoreStandIn {
  public:
    using Opener = std::function<std::unique_ptr<KeyValueStore>()>;
    explicit StoreOpenedAhead(Opener open);
    ~StoreOpenedAhead() override;
    StoreOpenedAhead(const StoreOpenedAhead&) = delete;
    StoreOpenedAhead& operator=(const StoreOpenedAhead&) = delete;

  private:
    KeyValueStore& Opened(std::string_view key) const override;

    mutable std::future<std::unique_ptr<KeyValueStore>> opening_;
    mutable std::unique_ptr<KeyValueStore> store_;
};

// A store handed to the engine before it can be opened: the page's saved progress is back in
// its folder only some frames after the loading screen shows, and the program opens the store
// then. Before Open nothing may read or write it (a read would see a first run, a write would
// go over the player's progress): such a call ends the program with a message, and a Flush,
// with nothing to store yet, stores nothing.
class StoreOpenedLater : public StoreStandIn {
  public:
    // Hands over the opened store, once.
    void Open(std::unique_ptr<KeyValueStore> store);
    bool opened() const { return store_ != nullptr; }

    bool Flush() override;

  private:
    KeyValueStore& Opened(std::string_view key) const override;

    std::unique_ptr<KeyValueStore> store_;
};

// The SQLite store in FILE (table prefs(key TEXT PRIMARY KEY, value)); null with a logged
// error when the file cannot be opened or created.
std::unique_ptr<KeyValueStore> OpenSqliteStore(const std::filesystem::path& file);

}  // namespace tf
