#pragma once
// The in-memory store.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_value_store.h"

namespace tf {

// Keeps everything in memory; for tests and as the fallback when no file can be opened.
class MemoryKeyValueStore : public KeyValueStore {
  public:
    std::optional<std::string> GetString(std::string_view key) const override;
    void SetString(std::string_view key, std::string_view value) override;
    std::optional<int> GetInt(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    bool Flush() override { return true; }

  private:
    std::map<std::string, std::string, std::less<>> strings_;
    std::map<std::string, int, std::less<>> ints_;
};

}  // namespace tf
