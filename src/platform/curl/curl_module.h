#pragma once
// The libcurl client as a module of its own (tenfold-curl.so beside the program). libcurl and
// the TLS, Kerberos, LDAP and SSH libraries under it cost the loader some ten milliseconds on
// the way to the first frame; the window loads the module after that frame instead and starts
// with a DeferredHttpClient.
#include <string>

#include "platform/deferred_http.h"
#include "platform/http.h"

namespace tf {

// The module's entry point, looked up by this name.
inline constexpr const char* kCurlModuleFile = "tenfold-curl.so";
inline constexpr const char* kCurlMakeClient = "tenfold_curl_make_client";
using CurlMakeClientFn = HttpClient* (*)(const HttpClientOptions* options);

// The module's client, made with OPTIONS as they are; where the module cannot be loaded, no
// client and the reason.
LoadedHttpClient OpenCurlModule(const std::string& modulePath, const HttpClientOptions& options);

}  // namespace tf
