#include "services.h"

#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "codec.h"
#include "page_files.h"
#include "pay_page.h"
#include "platform/http_rules.h"
#include "platform/web_origin.h"
#include "platform/web_page_route.h"
#include "signing.h"

namespace tf::services {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRequestBody = 1u << 20;
constexpr int kServerError = 1000;
constexpr int kSignError = 1099;
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A path as it may appear in one log line: no control characters, not too long.
std::string Printable(const std::string& text) {
    // Cuts at 200 bytes. The unsigned cast below matters where char is signed: a UTF-8 byte such
    // as 0xC3 would otherwise be negative, count as below 0x20 and turn into a question mark.
    std::string out = text.substr(0, 200);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

nlohmann::json HeadersOf(const httplib::Request& req) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : req.headers) {
        // The server adds the socket's addresses as headers; they are not the game's.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
            name == "LOCAL_PORT") {
            continue;
        }
        headers[name] = value;
    }
    return headers;
}

void SetJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), kJson);
}

// The "echo" outcome: REPLY gains the request's parameters as they arrived, card data
// included, as an object and as a query text.
template <class Json>
void Echo(Json& reply, const ParamList& params) {
    if (!reply.is_object()) return;
    Json object = Json::object();
    std::string query;
    for (const auto& [key, value] : params) {
        object[key] = value;
        query += (query.empty() ? "" : "&") + key + "=" + value;
    }
    reply["echo"] = std::move(object);
    reply["echo_query"] = query;
}

// What the request list keeps of a parameter: a card number's last four digits and no security
// code, so that card data is never kept here either.
std::string Recordable(const std::string& key, const std::string& value) {
    if (key == "cvc") return "***";
    // A value of four characters or fewer is masked whole, since its last four would be all of it.
    // "12345678" becomes "****5678".
    if (key == "card_number")
        return value.size() <= 4
                   ? "****"
                   : std::string(value.size() - 4, '*') + value.substr(value.size() - 4);
    return value;
}

// Where a payment window of another site goes back to the game, as its page named it: the
// sandbox, standing in for a provider that allows the operator's own origins, takes an http(s)
// address on this machine only; anything else ends on its own end page.
std::string ReturnAddress(const httplib::Request& req) {
    if (!req.has_param(tf::kReturnUrlParameter)) return "";
    const std::string url = req.get_param_value(tf::kReturnUrlParameter);
    if (url.size() > 1024 || url.find('#') != std::string::npos) return "";
    const std::optional<tf::WebOrigin> origin = tf::ParseWebOrigin(url);
    if (!origin || !tf::http_rules::IsLoopbackHost(origin->host)) return "";
    return url;
}

// The answer of a Pay or Cancel: on to the end page NEXT, or with a return address back to the
// game's origin, the end page named for the game to confirm against.
void FinishRedirect(const httplib::Request& req, httplib::Response& res, const std::string& next) {
    const std::string back = ReturnAddress(req);
    res.set_redirect(back.empty() ? next : tf::WithQueryParameter(back, "end", next), 303);
}

}  // namespace

RequestLog::RequestLog(const std::string& file) {
    if (file.empty()) {
        out_ = stderr;
    } else {
        // If the file cannot be opened, out_ stays null and ok() is false; Line writes without
        // checking, so the owner must test ok() first. The ownership flag keeps the destructor
        // from closing stderr or a null handle.
        out_ = std::fopen(file.c_str(), "a");
        ownsFile_ = out_ != nullptr;
    }
}

RequestLog::~RequestLog() {
    if (ownsFile_) std::fclose(out_);
}

void RequestLog::Line(const std::string& text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    // The stamp is taken before the lock, so lines from two threads can land slightly out of time
    // order, but never mixed.
    std::lock_guard lock(mutex_);
    std::fprintf(out_, "%s %s\n", stamp, text.c_str());
    std::fflush(out_);
}

// One API request as ReadCall leaves it. signatureOk starts false, so each early return there is a
// refusal; malformed is kept apart because AnswerApi gives it a different error code.
struct Services::ApiCall {
    std::string form;  // "query", "form", "multipart", "json" or "envelope"
    ParamList params;  // without the signature
    int files = 0;
    bool signatureOk = false;
    bool malformed = false;  // the body could not be read at all
    std::string why;         // why the call is refused, for the reply message
};

Services::Services(ServiceConfig config, RequestLog& log) : config_(std::move(config)), log_(log) {
    // cpp-httplib's own socket options set SO_REUSEPORT, which lets a second instance listen
    // on a port that is already served, the kernel handing each connection to one of the two.
    // SO_REUSEADDR alone still allows a restart over connections that are winding down and
    // refuses a port something listens on.
    server_.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_.set_payload_max_length(kMaxRequestBody);
    httplib::Headers isolation;
    for (const auto& [name, value] : kIsolationHeaders) isolation.emplace(name, value);
    server_.set_default_headers(std::move(isolation));
    // Short keep-alive so that stopping does not wait long for idle connections.
    server_.set_keep_alive_timeout(1);
    server_.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            SetJson(res, 500, {{"code", kServerError}, {"message", "internal error"}});
            LogRequest(req, std::to_string(kServerError), "500", 0);
        });
}

int Services::Bind(int port, std::string* why) {
    errno = 0;
    int bound = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                          : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        if (why) *why = errno != 0 ? std::strerror(errno) : "the system refused the address";
        return 0;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(bound);
    gameServer_ = std::make_unique<GameServer>(base);
    payCentre_ = std::make_unique<PayCentre>(base, config_.payCenterAppSecret, paypalOnPage_);
    Routes();
    return bound;
}

bool Services::Run() {
    {
        // Run and Stop each set their own flag and read the other's under stopMutex_. Whichever
        // locks first is seen by the second: either Run leaves without listening, or Stop knows it
        // has to wait for the listener.
        std::lock_guard lock(stopMutex_);
        if (stopping_) return true;  // stopped before it ever listened
        running_ = true;
    }
    const bool served = server_.listen_after_bind();
    // Set even when listening failed, which frees a Stop still spinning for is_running to turn
    // true.
    ran_ = true;
    return served;
}

void Services::Stop() {
    bool started = false;
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
        started = running_;
    }
    // Wakes the handlers held in Sleep so that the server's worker threads can finish; Run does
    // not return until they have.
    stopSignal_.notify_all();
    // The server forgets a stop asked for before it listens, so wait for it to listen (or to
    // have given up) first.
    while (started && !server_.is_running() && !ran_) std::this_thread::yield();
    server_.stop();
}

void Services::Sleep(int ms) {
    // wait_for releases the mutex while it waits, so Stop can take it. The predicate rules out
    // spurious wake-ups and ends the wait at once when the stop came first.
    std::unique_lock lock(stopMutex_);
    stopSignal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void Services::LogRequest(const httplib::Request& req, const std::string& code,
                          const std::string& status, long long ms) {
    // Uses the path without its query string, so the parameters and signature of a GET call stay
    // out of the log.
    log_.Line(req.method + " " + Printable(req.path) + " code=" + code + " status=" + status + " " +
              std::to_string(ms) + "ms");
}

void Services::Routes() {
    auto api = [this](const httplib::Request& req, httplib::Response& res) {
        AnswerApi(req, res, req.matches[1]);
    };
    server_.Get(R"(/api/(.+))", api);
    server_.Post(R"(/api/(.+))", api);
    server_.Get(R"(/play/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::optional<PageFile> page = FindPageFile(pageFolders_, req.matches[1]);
        // The WebAssembly and the packed assets go as the build's gzip copies to a browser
        // that takes them (a third of the bytes); the same address answers either way.
        const bool gzipped =
            page && !page->gzipped.empty() && AcceptsGzip(req.get_header_value("Accept-Encoding"));
        std::ifstream in;
        if (page) in.open(gzipped ? page->gzipped : page->file, std::ios::binary);
        if (!page || !in.is_open()) {
            res.status = 404;
            res.set_content("Not found.", kText);
            LogRequest(req, "-", "404", 0);
            return;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A rebuilt page is what the next load gets.
        res.set_header("Cache-Control", "no-cache");
        bool sendsGzip = gzipped;
        if (page->text && AcceptsGzip(req.get_header_value("Accept-Encoding")))
            if (std::optional<std::string> packed = Gzip(bytes)) {
                bytes = std::move(*packed);
                sendsGzip = true;
            }
        if (!page->gzipped.empty() || page->text) res.set_header("Vary", "Accept-Encoding");
        if (sendsGzip) res.set_header("Content-Encoding", "gzip");
        // Handed over as the bytes of a known length: the library compresses only a plain body
        // (a text's again, over the gzip, in its slow brotli). An empty file has nothing to
        // compress, and the library cannot send an empty provider.
        if (bytes.empty()) {
            res.set_content(std::move(bytes), page->contentType.c_str());
        } else {
            auto body = std::make_shared<const std::string>(std::move(bytes));
            res.set_content_provider(body->size(), page->contentType,
                                     [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(body->data() + offset, length);
                                     });
        }
        LogRequest(req, "-", "200", 0);
    });

    server_.Get(R"(/sandbox/pay/([A-Za-z0-9_-]+))", [this](const httplib::Request& req,
                                                           httplib::Response& res) {
        auto start = Clock::now();
        std::optional<std::string> page = gameServer_->PayPage(req.matches[1], ReturnAddress(req));
        res.status = page ? 200 : 404;
        res.set_content(page.value_or("No such order."), page ? kHtml : kText);
        LogRequest(req, "-", std::to_string(res.status), MsSince(start));
    });
    server_.Post(R"(/sandbox/pay/([A-Za-z0-9_-]+)/(pay|cancel))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     auto start = Clock::now();
                     std::optional<std::string> next =
                         gameServer_->FinishOnPage(req.matches[1], req.matches[2] == "pay");
                     if (next) {
                         FinishRedirect(req, res, *next);
                     } else {
                         res.status = 404;
                         res.set_content("No such order.", kText);
                     }
                     LogRequest(req, "-", std::to_string(res.status), MsSince(start));
                 });
    // The payment centre's pages: the end page first, since it would also read as an order.
    server_.Get(PayCentre::kEndMarker, [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(FinishedPageHtml(), kHtml);
        LogRequest(req, "-", "200", 0);
    });
    server_.Get(R"(/sandbox/paycentre/([A-Za-z0-9_-]+))", [this](const httplib::Request& req,
                                                                 httplib::Response& res) {
        std::optional<std::string> page = payCentre_->PayPage(req.matches[1], ReturnAddress(req));
        res.status = page ? 200 : 404;
        res.set_content(page.value_or("No such order."), page ? kHtml : kText);
        LogRequest(req, "-", std::to_string(res.status), 0);
    });
    // The buttons post; a page moved to the same address (a link, the driver's web_go) pays too.
    auto payCentreFinish = [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> next =
            payCentre_->FinishOnPage(req.matches[1], req.matches[2] == "pay");
        if (next) {
            FinishRedirect(req, res, *next);
        } else {
            res.status = 404;
            res.set_content("No such order.", kText);
        }
        LogRequest(req, "-", std::to_string(res.status), 0);
    };
    server_.Get(R"(/sandbox/paycentre/([A-Za-z0-9_-]+)/(pay|cancel))", payCentreFinish);
    server_.Post(R"(/sandbox/paycentre/([A-Za-z0-9_-]+)/(pay|cancel))", payCentreFinish);

    server_.Get("/sandbox/end", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(FinishedPageHtml(), kHtml);
        LogRequest(req, "-", "200", 0);
    });

    server_.Post("/control/next", [this](const httplib::Request& req, httplib::Response& res) {
        std::string error;
        nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        if (control_.SetNext(body, error)) {
            SetJson(res, 200, {{"ok", true}});
        } else {
            SetJson(res, 400, {{"ok", false}, {"error", error}});
        }
        LogRequest(req, "-", std::to_string(res.status), 0);
    });
    server_.Get("/control/requests", [this](const httplib::Request& req, httplib::Response& res) {
        SetJson(res, 200, control_.Requests());
        LogRequest(req, "-", "200", 0);
    });
    // What each service took money for, so a test can hold the game's coins against it.
    server_.Get("/control/orders", [this](const httplib::Request& req, httplib::Response& res) {
        SetJson(res, 200, {{"paycentre", payCentre_->Orders()}, {"server", gameServer_->Orders()}});
        LogRequest(req, "-", "200", 0);
    });
    server_.Post("/control/reset", [this](const httplib::Request& req, httplib::Response& res) {
        control_.Reset();
        SetJson(res, 200, {{"ok", true}});
        LogRequest(req, "-", "200", 0);
    });

    // Last, so that every other address is still answered and logged once.
    auto notFound = [this](const httplib::Request& req, httplib::Response& res) {
        res.status = 404;
        res.set_content("Not found.", kText);
        LogRequest(req, "-", "404", 0);
    };
    server_.Get(".*", notFound);
    server_.Post(".*", notFound);
}

namespace {

// A JSON member's text as the game signed it: the payment centre's bodies are typed, so
// booleans are "True" and "False" and numbers their shortest decimal form.
std::string TypedMemberText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_float()) {
        char buffer[48];
        // to_chars gives the shortest text that reads back as the same double: 4.99 stays "4.99"
        // and 5.0 becomes "5", where dump would write "5.0". The signature is computed over this
        // text, so another format would not match.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
        if (ec == std::errc{}) return std::string(buffer, end);
    }
    return value.dump();
}

}  // namespace

bool Services::PayCentreSignatureOk(const ParamList& params, const std::string& claimed,
                                    std::string& why) const {
    // Without a secret of its own the centre would take any signature made with an empty one.
    if (config_.payCenterAppSecret.empty() || config_.payCenterAppKey.empty()) {
        why = "the payment centre has no app key or secret in its settings";
        return false;
    }
    // A missing app_key is compared as an empty string, which cannot equal the configured key
    // because an empty one was refused above.
    if (!ConstantTimeEquals(FindParam(params, "app_key").value_or(""), config_.payCenterAppKey)) {
        why = "unknown app_key";
        return false;
    }
    if (!ConstantTimeEquals(PayCentreSignature(params, config_.payCenterAppSecret), claimed)) {
        why = "signature mismatch";
        return false;
    }
    return true;
}

// Chooses a reader by method and content type, passes the fields through take, and checks the
// signature last, over the decoded text. A call that fails early keeps signatureOk false and gives
// its reason in why; only a body that is no JSON object also sets malformed.
Services::ApiCall Services::ReadCall(const httplib::Request& req, bool payCentre) const {
    ApiCall call;
    std::optional<std::string> claimed;
    auto take = [&](std::string key, std::string value) {
        if (key == "signature") {
            // The first signature wins and later ones are dropped; none enters params, because the
            // signature is computed over the remaining fields.
            if (!claimed) claimed = std::move(value);
            return;
        }
        call.params.emplace_back(std::move(key), std::move(value));
    };
    bool isGet = req.method == "GET";
    if (isGet) {
        // The game escapes nothing but "&" (as "%26") in a query, so "+" stays a plus.
        call.form = "query";
        std::size_t mark = req.target.find('?');
        std::string query = mark == std::string::npos ? "" : req.target.substr(mark + 1);
        // Splits the raw text before decoding it, so an escaped ampersand stays inside its value:
        // "a=x%26y&b=1" gives a as "x&y" and b as "1".
        httplib::detail::split(query.data(), query.data() + query.size(), '&',
                               [&](const char* begin, const char* end) {
                                   std::string piece(begin, end);
                                   std::size_t eq = piece.find('=');
                                   // Only the first equals sign divides: "k=a=b" gives the value
                                   // "a=b". Without one, npos makes the whole piece the key, with
                                   // an empty value.
                                   std::string key = piece.substr(0, eq);
                                   std::string value =
                                       eq == std::string::npos ? "" : piece.substr(eq + 1);
                                   take(httplib::detail::decode_url(key, false),
                                        httplib::detail::decode_url(value, false));
                               });
    } else if (req.is_multipart_form_data()) {
        call.form = "multipart";
        for (const auto& [name, part] : req.files) {
            if (part.filename.empty()) {
                take(name, part.content);
            } else {
                ++call.files;  // the attached file is sent beside the signed fields
            }
        }
    } else if (StartsWith(req.get_header_value("Content-Type"), "application/json")) {
        call.form = "json";
        nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        if (!payCentre && body.is_object() && body.contains("encrypted")) {
            call.form = "envelope";
            if (!config_.isOpenMessageEncrypt) {
                // Envelope failures leave malformed false, so AnswerApi reports them with the
                // signature error code, not the server error.
                call.why = "encrypted messages are switched off";
                return call;
            }
            OpenedEnvelope opened =
                OpenEnvelope(req.body, config_.messageEncryptKey, config_.authKey);
            if (!opened.body) {
                call.why = opened.why;
                return call;
            }
            body = nlohmann::json::parse(*opened.body, nullptr, false);
            // A wrong key can still leave valid padding; what comes out is then no body.
            if (!body.is_object()) {
                call.why = "envelope does not decrypt";
                return call;
            }
        }
        if (!body.is_object()) {
            call.malformed = true;
            call.why = "the body is not a JSON object";
            return call;
        }
        for (const auto& [key, value] : body.items()) {
            // A null member counts as absent and so is not part of the signed text.
            if (value.is_null()) continue;
            if (payCentre) {
                take(key, TypedMemberText(value));
            } else {
                // Here a boolean keeps its JSON form, "true", while the payment centre branch
                // signs "True".
                take(key, value.is_string() ? value.get<std::string>() : value.dump());
            }
        }
    } else {
        call.form = "form";
        httplib::Params fields;
        // Unlike the query branch, this parser decodes a plus as a space, as form encoding has it.
        httplib::detail::parse_query_text(req.body, fields);
        for (const auto& [key, value] : fields) take(key, value);
    }
    if (!claimed) {
        call.why = "no signature";
        return call;
    }
    if (payCentre) {
        call.signatureOk = PayCentreSignatureOk(call.params, *claimed, call.why);
        return call;
    }
    call.signatureOk = ConstantTimeEquals(Signature(call.params, isGet, config_.authKey), *claimed);
    if (!call.signatureOk) call.why = "signature mismatch";
    return call;
}

void Services::AnswerApi(const httplib::Request& req, httplib::Response& res,
                         const std::string& path) {
    auto start = Clock::now();
    const bool payCentre = path == "v1" || StartsWith(path, "v1/");
    ApiCall call = ReadCall(req, payCentre);
    std::optional<Outcome> outcome = control_.TakeNext(path);
    auto is = [&](Outcome::Kind kind) { return outcome && outcome->kind == kind; };

    nlohmann::json code = nullptr;
    std::string statusText;
    if (is(Outcome::Kind::Drop)) {
        // The status line and headers go out, then the connection closes mid-reply.
        res.status = 200;
        res.set_content_provider(
            64, kJson, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        statusText = "dropped";
    } else if (is(Outcome::Kind::Status)) {
        res.status = outcome->status;
        res.set_content("sandbox: HTTP status " + std::to_string(outcome->status), kText);
    } else if (is(Outcome::Kind::Garbage)) {
        res.status = 200;
        res.set_content("%%% sandbox garbage: no reply here %%%", kText);
    } else if (payCentre) {
        PayCentreReply reply;
        if (is(Outcome::Kind::Reply)) {
            reply = {200, outcome->body};
        } else if (call.malformed || !call.signatureOk) {
            reply = {200, PayCentreFailed(call.malformed ? 400 : 401, call.why)};
        } else {
            PayCentre::Asked asked;
            asked.webview = is(Outcome::Kind::Webview);
            asked.browser = is(Outcome::Kind::Browser);
            asked.waitForm = is(Outcome::Kind::WaitForm);
            asked.declined = is(Outcome::Kind::Declined);
            if (is(Outcome::Kind::State)) asked.state = outcome->state;
            if (is(Outcome::Kind::Code)) {
                asked.status = outcome->code;
                asked.message = outcome->message;
            }
            reply = payCentre_->Answer(path == "v1" ? "" : path.substr(3), call.params, asked);
        }
        if (is(Outcome::Kind::Echo)) Echo(reply.body, call.params);
        code = reply.body["status"];
        res.status = reply.httpStatus;
        res.set_content(reply.body.dump(), kJson);
    } else {
        ApiReply reply;
        if (is(Outcome::Kind::Reply)) {
            reply = {200, outcome->body};
        } else if (is(Outcome::Kind::Code)) {
            std::string message = outcome->message.empty() ? "sandbox outcome" : outcome->message;
            reply = {200, Envelope(outcome->code, message)};
        } else if (call.malformed) {
            reply = {400, Envelope(kServerError, call.why)};
        } else if (!call.signatureOk) {
            reply = {200, Envelope(kSignError, call.why)};
        } else if (auto paidThere = path == "payment/query"
                                        ? payCentre_->QueryByAppOrderId(
                                              FindParam(call.params, "app_order_id").value_or(""))
                                        : std::nullopt) {
            // The query by app order id finds the payment centre's orders too, so an order
            // whose launch answer the game never heard can still be settled.
            reply = {200, Envelope(0, "ok")};
            reply.body["data"] = std::move(*paidThere);
        } else {
            reply = gameServer_->Answer(path, call.params, is(Outcome::Kind::Declined));
        }
        if (is(Outcome::Kind::Echo)) Echo(reply.body, call.params);
        code = reply.body["code"];
        std::string text = reply.body.dump();
        bool compress = FindParam(call.params, "gz_compress") == "1" || is(Outcome::Kind::Gzip);
        res.status = reply.httpStatus;
        if (compress) {
            res.set_content(Base64Encode(ZlibCompress(text)), kText);
        } else {
            res.set_content(text, kJson);
        }
    }
    if (statusText.empty()) statusText = std::to_string(res.status);

    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, value] : call.params) params[key] = Recordable(key, value);
    control_.Record({{"method", req.method},
                     {"path", path},
                     {"body", call.form},
                     {"signatureOk", call.signatureOk},
                     {"params", params},
                     {"files", call.files},
                     {"headers", HeadersOf(req)},
                     {"outcome", outcome ? OutcomeName(outcome->kind) : ""},
                     {"status", res.status},
                     {"code", code},
                     {"ms", MsSince(start)}});
    // A delayed answer is recorded on arrival, so a test that gave up waiting still sees it.
    if (is(Outcome::Kind::Delay)) Sleep(outcome->delayMs);
    LogRequest(req, code.is_null() ? "-" : code.dump(), statusText, MsSince(start));
}

}  // namespace tf::services
