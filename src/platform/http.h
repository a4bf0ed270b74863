#pragma once
// The asynchronous HTTP client of the server and payment clients. Requests run side by side
// on one transfer engine; the engine's frame loop polls the client once per frame, and every
// finish notice is delivered inside that poll, on the main thread. Backed by libcurl
// (platform/curl/).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tf {

// Where a request stood when it ended. The numbers are part of the reply codes the game
// reports (a request that ended queued reads as -1, …; one never started as -3).
enum class HttpState {
    Initial = 0,  // never started (refused before sending, or ended before its turn)
    Queued = 1,
    Processing = 2,
    Finished = 3,  // an HTTP answer arrived, whatever its status
    Error = 4,     // no usable answer: refused address, reset connection, oversized body, …
    Aborted = 5,
    ConnectionTimedOut = 6,
    TimedOut = 7,  // the whole-request time-out passed
};

// One form field; a file field is sent as a multipart part with a file name.
struct HttpFormField {
    std::string name;
    std::string value;
    bool isFile = false;
    std::string fileName;  // for a file field
};

struct HttpCall {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // A POST carries either form fields (URL-encoded, or multipart when a field is a file)
    // or a raw body (its Content-Type goes in `headers`). A GET sends neither: its
    // parameters are part of `url`.
    std::vector<HttpFormField> form;
    std::optional<std::string> rawBody;
    int timeoutSeconds = 15;  // the whole request, from sending to the last byte; 0: no limit
    // The call carries card data: it goes only over verified TLS or to a loopback host, whatever
    // the allowCleartext setting says.
    bool cardData = false;
};

struct HttpResult {
    HttpState state = HttpState::Initial;
    int status = 0;  // the HTTP status when Finished
    std::string
        statusMessage;  // the reason phrase of the status line ("OK", "Internal Server Error")
    std::string body;
    std::string error;          // why it did not finish, in words; empty when Finished
    std::string location = {};  // where a redirect (3xx) points, as an absolute address
};

struct HttpClientOptions {
    // Plain http goes only to a loopback host unless the operator allows it.
    bool allowCleartext = false;
    // A reply body past this many bytes ends the request as an error.
    std::size_t maxBodyBytes = 4u << 20;
    // Reaching the server may take this long; past it the request ends ConnectionTimedOut.
    int connectTimeoutMs = 10000;
    // Host names pinned to addresses, "host:port:address" each, so a test can give a loopback
    // server a name that is not loopback without any lookup or traffic leaving the machine.
    std::vector<std::string> pinnedHosts;
};

using HttpRequestId = std::uint64_t;

class HttpClient {
  public:
    // Requests still in flight when the client ends are dropped without a notice: whoever
    // would hear of them goes away with it.
    virtual ~HttpClient() = default;
    // Starts CALL; ONFINISHED runs exactly once, from a later Poll (never from inside Send),
    // unless the request is aborted with Abort first, which reports Aborted the same way.
    virtual HttpRequestId Send(HttpCall call,
                               std::function<void(const HttpResult&)> onFinished) = 0;
    virtual void Abort(HttpRequestId id) = 0;
    // Moves the transfers on without blocking and delivers the notices of those that ended.
    virtual void Poll() = 0;
    // Requests sent and not yet reported.
    virtual std::size_t InFlight() const = 0;
};

// The libcurl client; https addresses are verified against the system's certificate store.
std::unique_ptr<HttpClient> MakeCurlHttpClient(const HttpClientOptions& options = {});

}  // namespace tf
