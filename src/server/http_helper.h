#pragma once
// What both HTTP clients of the game share: the call of one attempt in its three forms, sending
// it, and the texts they write about a request that went wrong (the state it ended in, and a
// status that was not a success).
#include <functional>
#include <string>

#include "platform/game_object.h"
#include "platform/http.h"

namespace tf {

struct HTTPHelper {
    // The name of STATE as the log spells it ("TimedOut").
    static const char* StateName(HttpState state);
    // "result={state}, error={why or No Exception}" and a line break.
    static std::string ToRequestErrorString(const HttpResult& result);
    // "Request Successfully, but server error. Status Code: {status}-{message}, Text: {body}".
    static std::string ToHTTPResponseErrorString(const HttpResult& result);
    // A 2xx status.
    static bool IsSuccessStatus(int status) { return status >= 200 && status < 300; }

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
