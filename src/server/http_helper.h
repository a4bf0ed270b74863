#pragma once
// The texts both HTTP clients of the game write about a request that went wrong: the state it
// ended in, and a status that was not a success.
#include <string>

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
};

}  // namespace tf
