/*
 * Holds string and integer values in two maps that last as long as the store. Each setter erases
 * the key from the other map before writing, so a key has one type at a time, and reading it as
 * the other type gives nullopt, with no conversion.
 */
#include "platform/headless/memory_store.h"

namespace tf {

std::optional<std::string> MemoryKeyValueStore::GetString(std::string_view key) const {
    auto it = strings_.find(key);
    if (it == strings_.end()) return std::nullopt;
    return it->second;
}

void MemoryKeyValueStore::SetString(std::string_view key, std::string_view value) {
    ints_.erase(std::string(key));
    strings_[std::string(key)] = std::string(value);
}

std::optional<int> MemoryKeyValueStore::GetInt(std::string_view key) const {
    auto it = ints_.find(key);
    if (it == ints_.end()) return std::nullopt;
    return it->second;
}

void MemoryKeyValueStore::SetInt(std::string_view key, int value) {
    strings_.erase(std::string(key));
    ints_[std::string(key)] = value;
}

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
    return strings_.count(key) != 0 || ints_.count(key) != 0;
}

void MemoryKeyValueStore::DeleteKey(std::string_view key) {
    strings_.erase(std::string(key));
    ints_.erase(std::string(key));
}

}  // namespace tf
