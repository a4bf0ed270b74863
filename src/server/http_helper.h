#pragma once
// What both HTTP clients of the game share: the call of one attempt in its three forms, sending
// it, and the texts they write about a request that went wrong (the state it ended in, and a
// status that was not a success).
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/game_object.h"
#include "platform/http.h"
#include "platform/object.h"

namespace tf {

// The object a request's result is for (a panel, a popup). A request that names one hands its
// result over only while that object lives: a panel closed while its request was out hears
// nothing, instead of being called on after it is gone.
class ResultOwner {
  public:
    void SetOwner(Object& owner) {
        owner_ = Ref<Object>(&owner);
        hasOwner_ = true;
    }
    // True when an owner was named and has been destroyed since.
    bool OwnerGone() const { return hasOwner_ && !owner_; }

  private:
    Ref<Object> owner_;
    bool hasOwner_ = false;
};

// A request's hold on its API path from the moment it claims the path until its attempt is
// settled. An attempt can be lost on the way (its routine ends with a switched-off dispatcher,
// the dispatcher or the HTTP client goes away with it in flight); the claim then lets the path
// and the request's waiting indicator go as it ends, so the path never stays blocked and no
// indicator stays over the screen.
template <class Request>
class PathClaim {
  public:
    using OnLost = void (*)(const Request&);
    PathClaim(std::set<std::string>& paths, std::shared_ptr<Request> request, OnLost onLost)
        : paths_(paths), request_(std::move(request)), onLost_(onLost) {}
    PathClaim(const PathClaim&) = delete;
    PathClaim& operator=(const PathClaim&) = delete;
    ~PathClaim() {
        if (settled_) return;
        paths_.erase(request_->api);
        if (onLost_) onLost_(*request_);
    }
    // The attempt reached its answer: from here on the dispatcher's own steps free the path.
    void Settle() { settled_ = true; }
    const std::shared_ptr<Request>& request() const { return request_; }

  private:
    std::set<std::string>& paths_;
    std::shared_ptr<Request> request_;
    OnLost onLost_;
    bool settled_ = false;
};

struct HTTPHelper {
    // The name of STATE as the log spells it ("TimedOut").
    static const char* StateName(HttpState state);
    // "result={state}, error={why or No Exception}" and a line break.
    static std::string ToRequestErrorString(const HttpResult& result);
    // "Request Successfully, but server error. Status Code: {status}-{message}, Text: {body}".
    static std::string ToHTTPResponseErrorString(const HttpResult& result);
    // A 2xx status.
    static bool IsSuccessStatus(int status) { return status >= 200 && status < 300; }

    // Hands REPLY to REQUEST's result callback, unless it has none or its owner is gone.
    template <class Request, class Reply>
    static void CallBack(const Request& request, const Reply& reply) {
        if (request.OnResult && !request.OwnerGone()) request.OnResult(reply);
    }

    // One attempt of REQUEST to URL: a GET with its query string, a POST with the raw JSON
    // body that RAWBODY makes of it, or a POST with its form fields; each form stamps and signs
    // the request anew.
    template <class Request, class RawBody>
    static HttpCall BuildCall(Request& request, const std::string& url, RawBody rawBody) {
        HttpCall call;
        call.url = url;
        if (request.isGet) {
            call.method = HttpCall::Method::Get;
            call.url += "?" + request.GenGetParams();
        } else if (request.useRawData) {
            call.method = HttpCall::Method::Post;
            call.headers.emplace_back("Content-Type", "application/json");
            call.rawBody = rawBody(request);
        } else {
            call.method = HttpCall::Method::Post;
            request.SetRequestFields(call);
        }
        call.timeoutSeconds = request.timeout;
        return call;
    }

    // Sends CALL with the engine's HTTP client; without one, FINISHED hears on the next frame
    // of a request that never started. FINISHED runs on the main thread either way.
    static void Send(Behaviour& owner, HttpCall call,
                     std::function<void(const HttpResult&)> finished);
};

}  // namespace tf
