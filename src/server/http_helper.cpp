/*
 * Hands a prepared call to the engine's HTTP client and words the two kinds of failure for the
 * log. A caller builds the call with BuildCall, passes it to Send and gets an HttpResult in its
 * callback. That result can then go to the text for a failed request or to the one for an
 * unsuccessful status.
 */
#include "server/http_helper.h"

#include "platform/engine.h"

namespace tf {

const char* HTTPHelper::StateName(HttpState state) {
    switch (state) {
        case HttpState::Initial:
            return "Initial";
        case HttpState::Queued:
            return "Queued";
        case HttpState::Processing:
            return "Processing";
        case HttpState::Finished:
            return "Finished";
        case HttpState::Error:
            return "Error";
        case HttpState::Aborted:
            return "Aborted";
        case HttpState::ConnectionTimedOut:
            return "ConnectionTimedOut";
        case HttpState::TimedOut:
            return "TimedOut";
    }
    // The switch has no default, so a state without a case ends here.
    return "Unknown";
}

std::string HTTPHelper::ToRequestErrorString(const HttpResult& result) {
    return std::string("result=") + StateName(result.state) +
           ", error=" + (result.error.empty() ? "No Exception" : result.error) + "\n";
}

std::string HTTPHelper::ToHTTPResponseErrorString(const HttpResult& result) {
    return "Request Successfully, but server error. Status Code: " + std::to_string(result.status) +
           "-" + result.statusMessage + ", Text: " + result.body;
}

void HTTPHelper::Send(Behaviour& owner, HttpCall call,
                      std::function<void(const HttpResult&)> finished) {
    if (HttpClient* client = owner.engine().http()) {
        // FINISHED is moved only on this path, which returns at once; the fallback below still
        // needs it intact.
        client->Send(std::move(call), std::move(finished));
        return;
    }
    HttpResult none;
    none.error = "no HTTP client";
    // The callback is deferred, not called from inside Send, so the caller can finish its own
    // setup first. The lambda holds copies because FINISHED and the result are locals of this
    // call.
    owner.Invoke([finished, none] { finished(none); }, 0);
}

}  // namespace tf
