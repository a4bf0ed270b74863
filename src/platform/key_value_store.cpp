/*
 * Forwards store calls to a real store that arrives late, from a worker thread or by hand-over.
 * The forwarding methods reach it through the virtual Opened, which waits for the worker in one
 * class and aborts in the other while the store is absent. Once set, the store is kept for later
 * calls.
 */
#include "platform/key_value_store.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace tf {

std::optional<std::string> StoreStandIn::GetString(std::string_view key) const {
    return Opened(key).GetString(key);
}

void StoreStandIn::SetString(std::string_view key, std::string_view value) {
    Opened(key).SetString(key, value);
}

std::optional<int> StoreStandIn::GetInt(std::string_view key) const {
    return Opened(key).GetInt(key);
}

void StoreStandIn::SetInt(std::string_view key, int value) {
    Opened(key).SetInt(key, value);
}

bool StoreStandIn::HasKey(std::string_view key) const {
    return Opened(key).HasKey(key);
}

void StoreStandIn::DeleteKey(std::string_view key) {
    Opened(key).DeleteKey(key);
}

bool StoreStandIn::Flush() {
    return Opened({}).Flush();
}

StoreOpenedAhead::StoreOpenedAhead(Opener open)
    : opening_(std::async(std::launch::async, std::move(open))) {}

// The opening is waited for even when nothing asked for the store: the file is then closed
// as it would have been, never left half-opened by a thread still running.
StoreOpenedAhead::~StoreOpenedAhead() {
    // After get the future is no longer valid, so there is nothing left to wait for.
    if (opening_.valid()) opening_.wait();
}

KeyValueStore& StoreOpenedAhead::Opened(std::string_view) const {
    // A future yields its result once, so store_ keeps it.
    if (!store_) store_ = opening_.get();
    return *store_;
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
        // %s needs a terminating zero, which a string_view need not have, hence the copy.
        std::fprintf(stderr, "tenfold: \"%s\" asked of the store before it was opened\n",
                     std::string(key).c_str());
        std::abort();
    }
    return *store_;
}

// Bypasses Opened, which would abort before Open; reports success then.
bool StoreOpenedLater::Flush() {
    return !store_ || store_->Flush();
}

}  // namespace tf
