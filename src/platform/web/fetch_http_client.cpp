// The HTTP client over emscripten_fetch. The browser runs every request itself and calls back
// on the main thread between frames; the answers wait here for the engine's Poll, which hands
// them to the game inside the frame, as the desktop's client does.
//
// A fetch's record (emscripten_fetch_t) is written by the browser until its request ends:
// closing it earlier frees memory the browser still writes its answer into, and calls back
// with it. So a request the game gives up (an abort, a client going away) is only forgotten:
// the browser's answer still comes, finds no request of that id, and closes the record then.
#include "platform/web/fetch_http_client.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "platform/http_rules.h"
#include "platform/log.h"
#include "platform/web_origin.h"

namespace tf {
namespace {

using http_rules::Lower;

// Headers the browser sets itself and refuses from a page (with a console error each time).
bool BrowserOwnsHeader(const std::string& name) {
    static const char* const kOwned[] = {"accept-charset",
                                         "accept-encoding",
                                         "access-control-request-headers",
                                         "access-control-request-method",
                                         "connection",
                                         "content-length",
                                         "cookie",
                                         "date",
                                         "dnt",
                                         "expect",
                                         "host",
                                         "keep-alive",
                                         "origin",
                                         "referer",
                                         "te",
                                         "trailer",
                                         "transfer-encoding",
                                         "upgrade",
                                         "via"};
    const std::string lower = Lower(name);
    if (lower.starts_with("proxy-") || lower.starts_with("sec-")) return true;
    return std::any_of(std::begin(kOwned), std::end(kOwned),
                       [&](const char* owned) { return lower == owned; });
}

// A form value as application/x-www-form-urlencoded writes it, byte for byte as the desktop's
// client escapes it: everything but letters, digits and "-._~" as %XX.
std::string Escape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

struct Transfer {
    HttpRequestId id = 0;
    std::function<void(const HttpResult&)> onFinished;
    HttpResult result;
    double startedMs = 0;
    int timeoutSeconds = 0;
    // What the browser reads while the request runs.
    std::string url, method, body;
    bool isPost = false;
    std::vector<std::string> headerTexts;
    // The store's commits this request waits to see kept, and since when it waits.
    uint64_t keptMark = 0;
    double heldSinceMs = 0;
    std::vector<const char*> headerPointers;
};

class FetchHttpClient final : public HttpClient {
  public:
    FetchHttpClient(const HttpClientOptions& options, HeldUntilKept hold)
        : options_(options), hold_(std::move(hold)) {}

    ~FetchHttpClient() override {
        // The running requests' answers find no client and close their fetches themselves.
        for (auto& [id, t] : running_) Clients().erase(id);
    }

    HttpRequestId Send(HttpCall call, std::function<void(const HttpResult&)> onFinished) override {
        auto t = std::make_unique<Transfer>();
        t->id = ++lastId_;
        t->onFinished = std::move(onFinished);
        const HttpRequestId id = t->id;
        if (std::string refusal = Prepare(*t, call); !refusal.empty()) {
            t->result.state = HttpState::Initial;
            t->result.error = std::move(refusal);
            ended_.push_back(std::move(t));
            return id;
        }
        t->url = call.url;
        t->isPost = call.method == HttpCall::Method::Post;
        t->timeoutSeconds = call.timeoutSeconds;
        t->result.state = HttpState::Processing;
        if (hold_.mark && hold_.kept) {
            // What the game committed before this request is kept before the request leaves.
            t->keptMark = hold_.mark();
            if (!hold_.kept(t->keptMark)) {
                t->heldSinceMs = emscripten_get_now();
                held_.push_back(std::move(t));
                return id;
            }
        }
        Start(std::move(t));
        return id;
    }

    void Abort(HttpRequestId id) override {
        std::unique_ptr<Transfer> t;
        if (auto held =
                std::find_if(held_.begin(), held_.end(), [id](auto& h) { return h->id == id; });
            held != held_.end()) {
            t = std::move(*held);
            held_.erase(held);
        } else {
            auto it = running_.find(id);
            if (it == running_.end()) return;
            t = std::move(it->second);
            running_.erase(it);
            // Forgotten, not closed: the browser is still writing to the fetch.
            Clients().erase(id);
        }
        t->result = HttpResult{};
        t->result.state = HttpState::Aborted;
        t->result.error = "the request was aborted";
        ended_.push_back(std::move(t));
    }

    void Poll() override {
        // Held requests leave in the order they were sent, each once what came before it is
        // kept, or once the store has taken too long (its writes failing): the game must not
        // stand still for a storage that cannot keep anything.
        while (!held_.empty()) {
            Transfer& first = *held_.front();
            const bool kept = hold_.kept(first.keptMark);
            if (!kept && emscripten_get_now() - first.heldSinceMs < kHoldCeilingMs) break;
            if (!kept)
                Log::Warning(
                    "A request leaves before the progress is kept in the browser's "
                    "storage (it has not been written for a while)");
            std::unique_ptr<Transfer> t = std::move(held_.front());
            held_.pop_front();
            Start(std::move(t));
        }
        std::vector<std::unique_ptr<Transfer>> due = std::move(ended_);
        ended_.clear();
        for (std::unique_ptr<Transfer>& t : due) {
            std::function<void(const HttpResult&)> onFinished = std::move(t->onFinished);
            const HttpResult result = std::move(t->result);
            t.reset();
            if (onFinished) onFinished(result);
        }
    }

    std::size_t InFlight() const override { return held_.size() + running_.size() + ended_.size(); }

  private:
    // Sends T through the browser.
    void Start(std::unique_ptr<Transfer> t) {
        const HttpRequestId id = t->id;
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strncpy(attr.requestMethod, t->method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
        attr.requestHeaders = t->headerPointers.data();
        if (t->isPost) {
            attr.requestData = t->body.data();
            attr.requestDataSize = t->body.size();
        }
        attr.timeoutMSecs = t->timeoutSeconds > 0 ? t->timeoutSeconds * 1000u : 0u;
        // The client and the request id: an answer for a client or request that is gone finds
        // nothing and is dropped.
        attr.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        attr.onsuccess = &FetchHttpClient::OnEnd;
        attr.onerror = &FetchHttpClient::OnEnd;
        t->startedMs = emscripten_get_now();
        const std::string url = t->url;
        running_.emplace(id, std::move(t));
        Clients()[id] = this;
        // A fetch that ends at once has called back (and been closed) before this returns.
        if (!emscripten_fetch(&attr, url.c_str())) {
            // Refused before it was sent (no memory for it): no callback will come.
            auto it = running_.find(id);
            if (it == running_.end()) return;
            std::unique_ptr<Transfer> failed = std::move(it->second);
            running_.erase(it);
            Clients().erase(id);
            failed->result.state = HttpState::Error;
            failed->result.error = "the browser could not start the request";
            ended_.push_back(std::move(failed));
        }
    }

    // The clients by the requests they sent (ids are unique across clients: one counter).
    static std::map<HttpRequestId, FetchHttpClient*>& Clients() {
        static std::map<HttpRequestId, FetchHttpClient*> clients;
        return clients;
    }

    // The browser's end of a request, the only place a fetch is closed: the browser writes to
    // it no more.
    static void OnEnd(emscripten_fetch_t* fetch) {
        const auto id = static_cast<HttpRequestId>(reinterpret_cast<uintptr_t>(fetch->userData));
        // The error call a close makes itself, for a fetch not marked done (one the browser
        // refused as it was sent): no answer of the browser's.
        if (fetch == closing_) return;
        auto client = Clients().find(id);
        if (client == Clients().end()) {
            // Aborted, or its client is gone: the answer is dropped.
            Close(fetch);
            return;
        }
        FetchHttpClient* self = client->second;
        Clients().erase(client);
        auto it = self->running_.find(id);
        if (it == self->running_.end()) {
            Close(fetch);
            return;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        self->running_.erase(it);
        self->Conclude(*t, fetch);
        Close(fetch);
        self->ended_.push_back(std::move(t));
    }

    static void Close(emscripten_fetch_t* fetch) {
        closing_ = fetch;
        emscripten_fetch_close(fetch);
        closing_ = nullptr;
    }

    void Conclude(Transfer& t, emscripten_fetch_t* fetch) const {
        HttpResult& r = t.result;
        if (fetch->status != 0) {
            // Any HTTP answer, 4xx and 5xx included, is an answer the game reads.
            r.state = HttpState::Finished;
            r.status = fetch->status;
            r.statusMessage = fetch->statusText;
            if (fetch->numBytes > options_.maxBodyBytes) {
                r = HttpResult{};
                r.state = HttpState::Error;
                r.error =
                    "the reply is larger than " + std::to_string(options_.maxBodyBytes) + " bytes";
                return;
            }
            if (fetch->data && fetch->numBytes > 0)
                r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            return;
        }
        // No answer: the browser does not say why, beyond a time-out.
        const double elapsed = emscripten_get_now() - t.startedMs;
        if (t.timeoutSeconds > 0 && elapsed >= t.timeoutSeconds * 1000.0 - 50) {
            r.state = HttpState::TimedOut;
            r.error = "the request took longer than " + std::to_string(t.timeoutSeconds) + " s";
        } else {
            r.state = HttpState::Error;
            r.error = "no answer from the server (refused, unreachable or not allowed by the page)";
        }
    }

    // Checks the call and sets the transfer up; the reason in words when it must not be sent.
    std::string Prepare(Transfer& t, const HttpCall& call) const {
        const std::optional<WebOrigin> origin = ParseWebOrigin(call.url);
        if (!origin) return "not a valid http or https address";
        if (std::string refused =
                http_rules::RefusedCall(origin->scheme, origin->host, call, options_);
            !refused.empty())
            return refused;
        for (const auto& [name, value] : call.headers) {
            if (BrowserOwnsHeader(name)) continue;
            t.headerTexts.push_back(name);
            t.headerTexts.push_back(value);
        }
        t.method = call.method == HttpCall::Method::Get ? "GET" : "POST";
        if (call.method == HttpCall::Method::Post) {
            const bool multipart = std::any_of(call.form.begin(), call.form.end(),
                                               [](const HttpFormField& f) { return f.isFile; });
            const bool typed = std::any_of(call.headers.begin(), call.headers.end(), [](auto& h) {
                return Lower(h.first) == "content-type";
            });
            if (call.rawBody) {
                t.body = *call.rawBody;
            } else if (multipart) {
                const std::string boundary =
                    "------------------------tenfold" + std::to_string(t.id);
                for (const HttpFormField& field : call.form) {
                    t.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                              field.name + "\"";
                    if (field.isFile)
                        t.body += "; filename=\"" +
                                  (field.fileName.empty() ? field.name : field.fileName) +
                                  "\"\r\nContent-Type: application/octet-stream";
                    t.body += "\r\n\r\n" + field.value + "\r\n";
                }
                t.body += "--" + boundary + "--\r\n";
                if (!typed) {
                    t.headerTexts.push_back("Content-Type");
                    t.headerTexts.push_back("multipart/form-data; boundary=" + boundary);
                }
            } else {
                for (const HttpFormField& field : call.form) {
                    if (!t.body.empty()) t.body += '&';
                    t.body += Escape(field.name) + "=" + Escape(field.value);
                }
                if (!typed) {
                    t.headerTexts.push_back("Content-Type");
                    t.headerTexts.push_back("application/x-www-form-urlencoded");
                }
            }
        }
        for (const std::string& text : t.headerTexts) t.headerPointers.push_back(text.c_str());
        t.headerPointers.push_back(nullptr);
        return {};
    }

    // The longest a request waits for the store's write before it leaves anyway.
    static constexpr double kHoldCeilingMs = 5000;

    HttpClientOptions options_;
    HeldUntilKept hold_;
    std::deque<std::unique_ptr<Transfer>> held_;
    static inline HttpRequestId lastId_ = 0;
    static inline emscripten_fetch_t* closing_ = nullptr;
    std::map<HttpRequestId, std::unique_ptr<Transfer>> running_;
    std::vector<std::unique_ptr<Transfer>> ended_;  // reported at the next poll, in this order
};

}  // namespace

std::unique_ptr<HttpClient> MakeFetchHttpClient(const HttpClientOptions& options,
                                                HeldUntilKept hold) {
    return std::make_unique<FetchHttpClient>(options, std::move(hold));
}

}  // namespace tf
