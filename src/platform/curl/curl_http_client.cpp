// The HTTP client over libcurl's multi interface: every request is an easy handle on one multi
// handle, moved on by Poll without blocking; no thread of our own, no waiting in a loop.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

#include "platform/http.h"
#include "platform/http_rules.h"

namespace tf {
namespace {

using http_rules::IsLoopbackHost;
using http_rules::Lower;

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

// One request and everything curl reads from while it runs.
struct Transfer {
    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        // The easy handle goes first: it may still point at the form, headers and address.
        if (easy) curl_easy_cleanup(easy);
        curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_url_cleanup(url);
    }

    HttpRequestId id = 0;
    std::function<void(const HttpResult&)> onFinished;
    HttpResult result;
    std::size_t maxBodyBytes = 0;
    bool bodyTooLarge = false;

    CURL* easy = nullptr;
    CURLU* url = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::string postFields;  // curl reads the body from here while sending
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > t->maxBodyBytes - t->result.body.size()) {
        t->bodyTooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->result.body.append(data, n);
    return n;
}

// Keeps the reason phrase of the last status line; an interim "100 Continue" comes first.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        const size_t codeAt = line.find(' ');
        const size_t reasonAt = codeAt == line.npos ? line.npos : line.find(' ', codeAt + 1);
        t->result.statusMessage =
            reasonAt == line.npos ? std::string() : std::string(line.substr(reasonAt + 1));
    }
    return n;
}

class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(const HttpClientOptions& options, bool curlReady) : options_(options) {
        if (!curlReady) return;
        multi_ = curl_multi_init();
        for (const std::string& entry : options_.pinnedHosts) {
            // Only loopback targets: the pin must never become a way around the cleartext rule.
            const size_t at = entry.rfind(':');
            if (at == entry.npos || !IsLoopbackHost(entry.substr(at + 1))) continue;
            if (curl_slist* grown = curl_slist_append(pinned_, entry.c_str())) pinned_ = grown;
        }
    }

    ~CurlHttpClient() override {
        for (auto& [id, t] : running_) curl_multi_remove_handle(multi_, t->easy);
        running_.clear();
        ended_.clear();
        if (multi_) curl_multi_cleanup(multi_);
        curl_slist_free_all(pinned_);
    }

    HttpRequestId Send(HttpCall call, std::function<void(const HttpResult&)> onFinished) override {
        auto t = std::make_unique<Transfer>();
        t->id = ++lastId_;
        t->onFinished = std::move(onFinished);
        t->maxBodyBytes = options_.maxBodyBytes;
        const HttpRequestId id = t->id;
        std::string refusal = Prepare(*t, call);
        if (refusal.empty() && curl_multi_add_handle(multi_, t->easy) != CURLM_OK)
            refusal = "the transfer engine did not take the request";
        if (!refusal.empty()) {
            // Nothing was sent; the caller hears of it at the next poll, like any other end.
            t->result.state = HttpState::Initial;
            t->result.error = std::move(refusal);
            ended_.push_back(std::move(t));
            return id;
        }
        t->result.state = HttpState::Queued;
        running_.emplace(id, std::move(t));
        return id;
    }

    void Abort(HttpRequestId id) override {
        auto it = running_.find(id);
        if (it == running_.end()) return;  // unknown, or it has already ended
        std::unique_ptr<Transfer> t = std::move(it->second);
        running_.erase(it);
        curl_multi_remove_handle(multi_, t->easy);
        t->result = HttpResult{};
        t->result.state = HttpState::Aborted;
        t->result.error = "the request was aborted";
        ended_.push_back(std::move(t));
    }

    void Poll() override {
        if (!running_.empty()) {
            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* done = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
                const CURLcode code = message->data.result;
                curl_multi_remove_handle(multi_, message->easy_handle);
                auto it = done ? running_.find(done->id) : running_.end();
                if (it == running_.end()) continue;
                Conclude(*it->second, code);
                ended_.push_back(std::move(it->second));
                running_.erase(it);
            }
        }
        // The notices go out after curl is done with this poll, so a callback may send again
        // (its request is moved on by the next poll) or abort another.
        std::vector<std::unique_ptr<Transfer>> due = std::move(ended_);
        ended_.clear();
        for (std::unique_ptr<Transfer>& t : due) {
            std::function<void(const HttpResult&)> onFinished = std::move(t->onFinished);
            const HttpResult result = std::move(t->result);
            t.reset();
            if (onFinished) onFinished(result);
        }
    }

    std::size_t InFlight() const override { return running_.size() + ended_.size(); }

  private:
    // Sets the transfer up; the reason in words when it must not be sent.
    std::string Prepare(Transfer& t, const HttpCall& call) {
        if (!multi_) return "the HTTP transfer engine could not start";
        t.url = curl_url();
        if (!t.url || curl_url_set(t.url, CURLUPART_URL, call.url.c_str(), 0) != CURLUE_OK)
            return "not a valid http or https address";
        const std::string scheme = Lower(UrlPart(t.url, CURLUPART_SCHEME));
        if (scheme != "http" && scheme != "https")
            return "only http and https addresses are used, not " + scheme;
        const std::string host = UrlPart(t.url, CURLUPART_HOST);
        if (std::string refused = http_rules::RefusedCall(scheme, host, call, options_);
            !refused.empty())
            return refused;

        t.easy = curl_easy_init();
        if (!t.easy) return "the HTTP transfer engine could not start";
        CURL* e = t.easy;
        // The checked address itself is what curl connects to, so no second parse can differ.
        curl_easy_setopt(e, CURLOPT_CURLU, t.url);
        if (curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK)
            return "the HTTP transfer engine cannot be held to http and https";
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        if (call.timeoutSeconds > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(call.timeoutSeconds) * 1000L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max(1, options_.connectTimeoutMs)));
        // A loopback server is this machine: never reached through a proxy.
        if (IsLoopbackHost(host)) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
        if (pinned_) curl_easy_setopt(e, CURLOPT_RESOLVE, pinned_);

        bool expectGiven = false;
        for (const auto& [name, value] : call.headers) {
            expectGiven = expectGiven || Lower(name) == "expect";
            // "Name;" is how curl sends a header whose value is empty ("Name:" would drop it).
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            curl_slist* grown = curl_slist_append(t.headers, line.c_str());
            if (!grown) return "out of memory for the headers";
            t.headers = grown;
        }
        // A POST body waits for no "100 Continue": the game's servers answer straight away.
        if (!expectGiven) {
            curl_slist* grown = curl_slist_append(t.headers, "Expect:");
            if (!grown) return "out of memory for the headers";
            t.headers = grown;
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

        if (call.method == HttpCall::Method::Get) {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            return {};
        }
        const bool multipart = std::any_of(call.form.begin(), call.form.end(),
                                           [](const HttpFormField& f) { return f.isFile; });
        if (!call.rawBody && multipart) return SetMultipart(t, call.form);
        if (call.rawBody)
            t.postFields = *call.rawBody;
        else
            t.postFields = UrlEncoded(e, call.form);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t.postFields.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postFields.c_str());
        return {};
    }

    static std::string UrlEncoded(CURL* e, const std::vector<HttpFormField>& form) {
        std::string out;
        const auto escape = [e](const std::string& text) {
            char* escaped = curl_easy_escape(e, text.data(), static_cast<int>(text.size()));
            std::string result = escaped ? escaped : "";
            curl_free(escaped);
            return result;
        };
        for (const HttpFormField& field : form) {
            if (!out.empty()) out += '&';
            out += escape(field.name) + "=" + escape(field.value);
        }
        return out;
    }

    static std::string SetMultipart(Transfer& t, const std::vector<HttpFormField>& form) {
        t.mime = curl_mime_init(t.easy);
        if (!t.mime) return "out of memory for the form";
        for (const HttpFormField& field : form) {
            curl_mimepart* part = curl_mime_addpart(t.mime);
            if (!part || curl_mime_name(part, field.name.c_str()) != CURLE_OK ||
                curl_mime_data(part, field.value.data(), field.value.size()) != CURLE_OK)
                return "out of memory for the form";
            if (field.isFile) {
                const std::string& fileName = field.fileName.empty() ? field.name : field.fileName;
                curl_mime_filename(part, fileName.c_str());
                curl_mime_type(part, "application/octet-stream");
            }
        }
        curl_easy_setopt(t.easy, CURLOPT_MIMEPOST, t.mime);
        return {};
    }

    // What curl's result means for the game.
    static void Conclude(Transfer& t, CURLcode code) {
        HttpResult& r = t.result;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            r.state = HttpState::Finished;
            r.status = static_cast<int>(status);
            r.error.clear();
            // Redirects are not followed; the address they name goes to whoever asked.
            char* location = nullptr;
            if (curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
                r.location = location;
            return;
        }
        r.body.clear();
        r.status = 0;
        r.statusMessage.clear();
        r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
        if (code == CURLE_OPERATION_TIMEDOUT) {
            // Nothing of the request went out: the time ran out reaching the server (its
            // address or its TLS handshake), not waiting for its answer.
            long requestBytes = 0;
            curl_easy_getinfo(t.easy, CURLINFO_REQUEST_SIZE, &requestBytes);
            r.state = requestBytes == 0 ? HttpState::ConnectionTimedOut : HttpState::TimedOut;
        } else if (code == CURLE_WRITE_ERROR && t.bodyTooLarge) {
            r.state = HttpState::Error;
            r.error = "the reply is larger than " + std::to_string(t.maxBodyBytes) + " bytes";
        } else {
            r.state = HttpState::Error;
        }
    }

    HttpClientOptions options_;
    CURLM* multi_ = nullptr;
    curl_slist* pinned_ = nullptr;
    HttpRequestId lastId_ = 0;
    std::map<HttpRequestId, std::unique_ptr<Transfer>> running_;
    std::vector<std::unique_ptr<Transfer>> ended_;  // reported at the next poll, in this order
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient(const HttpClientOptions& options) {
    // Once per process, before the first handle; never undone, as other clients may follow.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return std::make_unique<CurlHttpClient>(options, curlReady);
}

}  // namespace tf
