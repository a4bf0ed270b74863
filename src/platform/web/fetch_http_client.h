#pragma once
// The browser's HTTP client: requests go out through emscripten_fetch (the browser's own
// stack, so https is verified by the browser and cookies and caches follow the page's rules).
// Only app/ includes this header; the game sees HttpClient.
#include <memory>

#include "platform/http.h"

namespace tf {

// The same rules as the desktop's client: plain http only to a loopback host unless the
// operator allows it, card data never. Unlike it, a redirect is followed by the browser (a page
// cannot stop that), so `location` stays empty; headers a page may not set (Host,
// Content-Length, Expect, …) are left to the browser.
std::unique_ptr<HttpClient> MakeFetchHttpClient(const HttpClientOptions& options = {});

}  // namespace tf
