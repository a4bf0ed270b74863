#pragma once
// The HTTP client the window starts with while the real one (a module of its own, loaded after
// the first frame) is still on its way: requests sent meanwhile wait, in order, and go out on
// the first poll after it has arrived, under the ids they were given. Where it never arrives,
// every request ends as an error saying so.
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "platform/http.h"

namespace tf {

// What the loading brings: the real client, or why there is none.
struct LoadedHttpClient {
    std::unique_ptr<HttpClient> client;
    std::string error;  // when there is no client
};

class DeferredHttpClient final : public HttpClient {
  public:
    // ARRIVAL is made ready from any thread; the client looks at it, without waiting, at each
    // poll.
    explicit DeferredHttpClient(std::future<LoadedHttpClient> arrival);

    HttpRequestId Send(HttpCall call, std::function<void(const HttpResult&)> onFinished) override;
    void Abort(HttpRequestId id) override;
    void Poll() override;
    std::size_t InFlight() const override;

  private:
    struct Waiting {
        HttpRequestId id = 0;
        HttpCall call;
        std::function<void(const HttpResult&)> onFinished;
    };
    struct Ended {
        HttpResult result;
        std::function<void(const HttpResult&)> onFinished;
    };

    void TakeArrival();
    void SendToReal(HttpRequestId id, HttpCall call,
                    std::function<void(const HttpResult&)> onFinished);
    void EndWithoutClient(std::function<void(const HttpResult&)> onFinished);

    std::future<LoadedHttpClient> arrival_;
    std::unique_ptr<HttpClient> real_;
    std::string missing_;  // why there is no real client, once that is known
    HttpRequestId lastId_ = 0;
    std::deque<Waiting> waiting_;
    std::map<HttpRequestId, HttpRequestId> realIds_;  // ours -> the real client's, until reported
    std::deque<Ended> ended_;                         // reported at the next poll, in this order
};

}  // namespace tf
