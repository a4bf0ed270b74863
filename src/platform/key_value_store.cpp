#include "platform/key_value_store.h"

#include <utility>

namespace tf {

StoreOpenedAhead::StoreOpenedAhead(Opener open)
    : opening_(std::async(std::launch::async, std::move(open))) {}

// The opening is waited for even when nothing asked for the store: the file is then closed
// as it would have been, never left half-opened by a thread still running.
StoreOpenedAhead::~StoreOpenedAhead() {
    if (opening_.valid()) opening_.wait();
}

KeyValueStore& StoreOpenedAhead::Opened() const {
    if (!store_) store_ = opening_.get();
    return *store_;
}

std::optional<std::string> StoreOpenedAhead::GetString(std::string_view key) const {
    return Opened().GetString(key);
}

void StoreOpenedAhead::SetString(std::string_view key, std::string_view value) {
    Opened().SetString(key, value);
}

std::optional<int> StoreOpenedAhead::GetInt(std::string_view key) const {
    return Opened().GetInt(key);
}

void StoreOpenedAhead::SetInt(std::string_view key, int value) {
    Opened().SetInt(key, value);
}

bool StoreOpenedAhead::HasKey(std::string_view key) const {
    return Opened().HasKey(key);
}

void StoreOpenedAhead::DeleteKey(std::string_view key) {
    Opened().DeleteKey(key);
}

bool StoreOpenedAhead::Flush() {
    return Opened().Flush();
}

}  // namespace tf
