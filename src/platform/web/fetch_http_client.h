#pragma once
// The browser's HTTP client: requests go out through emscripten_fetch (the browser's own
// stack, so https is verified by the browser and cookies and caches follow the page's rules).
// Only app/ includes this header; the game sees HttpClient.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/http.h"

namespace tf {

// The same rules as the desktop's client: plain http only to a loopback host unless the
// operator allows it, card data never. Unlike it, a redirect is followed by the browser (a page
// cannot stop that), so `location` stays empty; headers a page may not set (Host,
// Content-Length, Expect, …) are left to the browser.
//
// HOLD, when given, keeps each request until the store's commits made before it are kept in
// the browser's storage: an order is on disk before its launch leaves, as on the desktop, where
// a commit is on disk when it returns. `mark` names the commits made so far, `kept` says
// whether those up to a mark are written.
struct HeldUntilKept {
    std::function<uint64_t()> mark;
    std::function<bool(uint64_t)> kept;
};
std::unique_ptr<HttpClient> MakeFetchHttpClient(const HttpClientOptions& options = {},
                                                HeldUntilKept hold = {});

}  // namespace tf
