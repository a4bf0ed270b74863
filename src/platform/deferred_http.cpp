/*
 * A request passes through one of three places: the waiting queue while the future is pending, the
 * real client once there is one, or the ended list when a result is made up here. Poll drives
 * this: it takes the arrival, polls the real client, then reports what has ended. Callers keep the
 * ids Send gave them, and realIds_ translates them for the real client. Nothing is locked, so
 * Send, Abort and Poll belong on one thread.
 */
#include "platform/deferred_http.h"

#include <chrono>

#include "platform/log.h"

namespace tf {

DeferredHttpClient::DeferredHttpClient(std::future<LoadedHttpClient> arrival)
    : arrival_(std::move(arrival)) {}

HttpRequestId DeferredHttpClient::Send(HttpCall call,
                                       std::function<void(const HttpResult&)> onFinished) {
    const HttpRequestId id = ++lastId_;
    if (real_)
        SendToReal(id, std::move(call), std::move(onFinished));
    else if (!missing_.empty())
        EndWithoutClient(std::move(onFinished));
    else
        waiting_.push_back({id, std::move(call), std::move(onFinished)});
    return id;
}

void DeferredHttpClient::Abort(HttpRequestId id) {
    if (auto it = realIds_.find(id); it != realIds_.end()) {
        real_->Abort(it->second);
        return;
    }
    // A queued request is reported from ended_ by a later Poll, so its callback does not run
    // inside Abort. An id found in neither place is ignored.
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (it->id != id) continue;
        Ended aborted{{}, std::move(it->onFinished)};
        aborted.result.state = HttpState::Aborted;
        aborted.result.error = "the request was aborted";
        waiting_.erase(it);
        ended_.push_back(std::move(aborted));
        return;
    }
}

void DeferredHttpClient::Poll() {
    TakeArrival();
    if (real_) real_->Poll();
    // Moved out first, so a notice may send again (reported at a later poll) or abort another.
    std::deque<Ended> due;
    due.swap(ended_);
    for (Ended& end : due)
        if (end.onFinished) end.onFinished(end.result);
}

std::size_t DeferredHttpClient::InFlight() const {
    return waiting_.size() + ended_.size() + (real_ ? real_->InFlight() : 0);
}

void DeferredHttpClient::TakeArrival() {
    if (!arrival_.valid() ||
        arrival_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    LoadedHttpClient loaded;
    try {
        // A promise dropped without a value makes get() throw future_error. Either way get()
        // leaves arrival_ invalid, so the test above ends later calls at once.
        loaded = arrival_.get();
    } catch (const std::future_error&) {
        loaded.error = "its loading ended without one";
    }
    std::deque<Waiting> waiting;
    waiting.swap(waiting_);
    if (loaded.client) {
        real_ = std::move(loaded.client);
        for (Waiting& w : waiting) SendToReal(w.id, std::move(w.call), std::move(w.onFinished));
        return;
    }
    // This must not end up empty: Send takes an empty missing_ to mean still loading, and would
    // queue requests that no later poll sends.
    missing_ = loaded.error.empty() ? "none was made" : loaded.error;
    Log::Error("No network for this session: no HTTP client (" + missing_ + ")");
    for (Waiting& w : waiting) EndWithoutClient(std::move(w.onFinished));
}

void DeferredHttpClient::SendToReal(HttpRequestId id, HttpCall call,
                                    std::function<void(const HttpResult&)> onFinished) {
    // The real client reports only from inside our Poll, so the id is mapped before its notice.
    const HttpRequestId realId = real_->Send(
        std::move(call), [this, id, onFinished = std::move(onFinished)](const HttpResult& result) {
            // Unmapped before the callback, so an Abort of the same id from inside it does not
            // reach the real client.
            realIds_.erase(id);
            if (onFinished) onFinished(result);
        });
    realIds_[id] = realId;
}

void DeferredHttpClient::EndWithoutClient(std::function<void(const HttpResult&)> onFinished) {
    Ended failed{{}, std::move(onFinished)};
    failed.result.state = HttpState::Error;
    failed.result.error = "no HTTP client: " + missing_;
    ended_.push_back(std::move(failed));
}

}  // namespace tf
