#include "platform/key_value_store.h"

#include <cstdio>
#include <cstdlib>
#include <string>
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

void StoreOpenedLater::Open(std::unique_ptr<KeyValueStore> store) {
    if (store_ || !store) {
        std::fputs("tenfold: the store is opened once, with a store\n", stderr);
        std::abort();
    }
    store_ = std::move(store);
}

KeyValueStore& StoreOpenedLater::Opened(std::string_view key) const {
    if (!store_) {
        std::fprintf(stderr, "tenfold: \"%s\" asked of the store before it was opened\n",
                     std::string(key).c_str());
        std::abort();
    }
    return *store_;
}

std::optional<std::string> StoreOpenedLater::GetString(std::string_view key) const {
    return Opened(key).GetString(key);
}

void StoreOpenedLater::SetString(std::string_view key, std::string_view value) {
    Opened(key).SetString(key, value);
}

std::optional<int> StoreOpenedLater::GetInt(std::string_view key) const {
    return Opened(key).GetInt(key);
}

void StoreOpenedLater::SetInt(std::string_view key, int value) {
    Opened(key).SetInt(key, value);
}

bool StoreOpenedLater::HasKey(std::string_view key) const {
    return Opened(key).HasKey(key);
}

void StoreOpenedLater::DeleteKey(std::string_view key) {
    Opened(key).DeleteKey(key);
}

bool StoreOpenedLater::Flush() {
    return !store_ || store_->Flush();
}

}  // namespace tf
