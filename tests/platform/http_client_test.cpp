// The curl client against a small server on a loopback port of this process: answers, bodies
// and forms on the wire, every way a request can end, the cleartext rule and the reply limit;
// and the same client as the module the window loads after its first frame.
// Nothing leaves the machine; every wait is bounded.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/backend_modules.h"
#include "platform/crypto.h"
#include "platform/curl/curl_module.h"
#include "platform/http.h"

namespace tf {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The test's game server (echoed file contents travel as hex): one loopback port, a thread of its
// own, gone with the test.
class LoopbackServer {
  public:
    LoopbackServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("the server fell over", "text/plain");
        });
        server_.Get("/size", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
        });
        // Answers only when the test lets it go (or after ten seconds, so it always ends).
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 10s, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        const auto echo = [](const httplib::Request& req, httplib::Response& res) {
            nlohmann::json files = nlohmann::json::object();
            for (const auto& [name, file] : req.files)
                files[name] = {{"filename", file.filename},
                               {"content", crypto::HexLower(crypto::ToBytes(file.content))},
                               {"contentType", file.content_type}};
            nlohmann::json params = nlohmann::json::object();
            for (const auto& [name, value] : req.params) params[name] = value;
            res.set_content(nlohmann::json{{"method", req.method},
                                           {"contentType", req.get_header_value("Content-Type")},
                                           {"tag", req.get_header_value("X-Tenfold-Tag")},
                                           {"params", params},
                                           {"files", files},
                                           {"body", req.body}}
                                .dump(),
                            "application/json");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop asked for before the server listens would be lost and the join below
        // would wait for ever, so the server is listening before anyone can stop it.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

// A bare loopback socket for the ends no HTTP server gives: a port that refuses (bound, never
// listening), a listener whose queue is full so connecting hangs, and one that hangs up.
class RawSocket {
  public:
    explicit RawSocket(int backlog) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no loopback port";
        port_ = ntohs(address.sin_port);
        if (backlog >= 0 && listen(fd_, backlog) != 0) ADD_FAILURE() << "cannot listen";
    }
    ~RawSocket() {
        for (int fd : fillers_) close(fd);
        if (client_ >= 0) close(client_);
        close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Takes up the listener's queue, so a further connection attempt gets no answer at all.
    void FillQueue() {
        for (int i = 0; i < 3; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(fd);
        }
        std::this_thread::sleep_for(50ms);
    }
    // Accepts a waiting connection and closes it without a word.
    void HangUp() {
        if (const int fd = accept(fd_, nullptr, nullptr); fd >= 0) close(fd);
    }

    // Answers with the request's head as it came in, once all of it is there; called between
    // polls, so it reads only what has already arrived.
    void EchoHead() {
        if (client_ < 0) client_ = accept(fd_, nullptr, nullptr);
        if (client_ < 0) return;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = recv(client_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            head_.append(buffer, static_cast<std::size_t>(n));
        if (head_.find("\r\n\r\n") == std::string::npos) return;
        const std::string answer =
            "HTTP/1.1 299 Head Echoed\r\nContent-Length: " + std::to_string(head_.size()) +
            "\r\nConnection: close\r\n\r\n" + head_;
        send(client_, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(client_);
        client_ = -1;
        head_.clear();
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
    int client_ = -1;
    std::string head_;
};

// What the callbacks saw: each notice, and whether it came inside a poll on this thread.
struct Notices {
    std::vector<HttpResult> results;
    bool polling = false;
    bool allInsidePoll = true;
    std::function<void(const HttpResult&)> Callback() {
        return [this](const HttpResult& r) {
            allInsidePoll = allInsidePoll && polling && std::this_thread::get_id() == mainThread;
            results.push_back(r);
        };
    }
    std::thread::id mainThread = std::this_thread::get_id();
};

// Polls the way the frame loop does (about once per millisecond here) until DONE holds or
// ten seconds pass.
bool PollUntil(HttpClient& client, Notices& notices, const std::function<bool()>& done,
               const std::function<void()>& eachPoll = {}) {
    const auto deadline = Clock::now() + 10s;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        notices.polling = true;
        client.Poll();
        notices.polling = false;
        if (eachPoll) eachPoll();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

HttpCall Get(const std::string& url, int timeoutSeconds = 5) {
    HttpCall call;
    call.url = url;
    call.timeoutSeconds = timeoutSeconds;
    return call;
}

class HttpClientTest : public ::testing::Test {
  protected:
    // Sends each call at once, polls until all have ended, and gives the results in order.
    std::vector<HttpResult> SendAll(HttpClient& client, const std::vector<HttpCall>& calls) {
        Notices notices;
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < calls.size(); ++i)
            client.Send(calls[i], [&, i, cb = notices.Callback()](const HttpResult& r) {
                order.push_back(i);
                cb(r);
            });
        EXPECT_TRUE(notices.results.empty()) << "a notice came from inside Send";
        EXPECT_EQ(client.InFlight(), calls.size());
        EXPECT_TRUE(
            PollUntil(client, notices, [&] { return notices.results.size() >= calls.size(); }));
        EXPECT_TRUE(notices.allInsidePoll);
        EXPECT_EQ(client.InFlight(), 0u);
        std::vector<HttpResult> byCall(calls.size());
        for (std::size_t k = 0; k < order.size(); ++k) byCall[order[k]] = notices.results[k];
        return byCall;
    }

    LoopbackServer server_;
};

TEST_F(HttpClientTest, AnswersCarryStatusReasonAndBodyManyAtOnce) {
    auto client = MakeCurlHttpClient();
    struct Case {
        const char* path;
        int status;
        const char* reason;
        const char* body;
    };
    const Case cases[] = {
        {"/ok", 200, "OK", "hello"},
        {"/fail", 500, "Internal Server Error", "the server fell over"},
        {"/nowhere", 404, "Not Found", ""},
    };
    std::vector<HttpCall> calls;
    for (int round = 0; round < 4; ++round)  // twelve side by side on the one transfer engine
        for (const Case& c : cases) calls.push_back(Get(server_.Url(c.path)));
    const std::vector<HttpResult> results = SendAll(*client, calls);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Case& c = cases[i % std::size(cases)];
        SCOPED_TRACE(c.path);
        EXPECT_EQ(results[i].state, HttpState::Finished);
        EXPECT_EQ(results[i].status, c.status);
        EXPECT_EQ(results[i].statusMessage, c.reason);
        EXPECT_EQ(results[i].body, c.body);
        EXPECT_EQ(results[i].error, "");
    }
}

TEST_F(HttpClientTest, MethodsHeadersAndTheThreeBodiesArriveIntact) {
    auto client = MakeCurlHttpClient();
    HttpCall get = Get(server_.Url("/echo?a=1"));
    get.headers = {{"X-Tenfold-Tag", "frame 7"}};

    HttpCall form = Get(server_.Url("/echo"));
    form.method = HttpCall::Method::Post;
    form.form = {{"nick", "Ann & Bob = friends", false, ""}, {"city", "東京 100%", false, ""}};

    HttpCall multipart = form;
    const std::string fileBytes("PNG\0\x01\xff data", 12);
    multipart.form = {{"nick", "Ann & Bob", false, ""}, {"file", fileBytes, true, "avatar.png"}};

    HttpCall raw = form;
    raw.form.clear();
    raw.rawBody = R"({"encrypted":"eJzLSM3JyQcABiwCFQ==","timestamp":1709800000})";
    raw.headers = {{"Content-Type", "application/json"}};

    const std::vector<HttpResult> results = SendAll(*client, {get, form, multipart, raw});
    std::vector<nlohmann::json> echo;
    for (const HttpResult& r : results) {
        ASSERT_EQ(r.state, HttpState::Finished) << r.error;
        echo.push_back(nlohmann::json::parse(r.body));
    }
    EXPECT_EQ(echo[0]["method"], "GET");
    EXPECT_EQ(echo[0]["tag"], "frame 7");
    EXPECT_EQ(echo[0]["params"], nlohmann::json({{"a", "1"}}));

    EXPECT_EQ(echo[1]["method"], "POST");
    EXPECT_EQ(echo[1]["contentType"], "application/x-www-form-urlencoded");
    EXPECT_EQ(echo[1]["params"],
              nlohmann::json({{"nick", "Ann & Bob = friends"}, {"city", "東京 100%"}}));

    EXPECT_EQ(echo[2]["contentType"].get<std::string>().rfind("multipart/form-data", 0), 0u);
    EXPECT_EQ(echo[2]["files"]["nick"]["content"], crypto::HexLower(crypto::ToBytes("Ann & Bob")));
    EXPECT_EQ(echo[2]["files"]["file"]["filename"], "avatar.png");
    EXPECT_EQ(echo[2]["files"]["file"]["content"], crypto::HexLower(crypto::ToBytes(fileBytes)));

    EXPECT_EQ(echo[3]["contentType"], "application/json");
    EXPECT_EQ(echo[3]["body"], *raw.rawBody);
}

TEST_F(HttpClientTest, HeadersGoOnTheWireAsGiven) {
    // An empty value is sent as an empty header, not dropped; a large POST does not wait for
    // a "100 Continue"; an unusual status line keeps its own reason phrase.
    auto client = MakeCurlHttpClient();
    RawSocket wire(8);
    HttpCall call = Get(wire.Url());
    call.method = HttpCall::Method::Post;
    call.headers = {{"X-Empty", ""}, {"Content-Type", "application/json"}};
    call.rawBody = std::string(5000, ' ');
    Notices notices;
    client->Send(call, notices.Callback());
    ASSERT_TRUE(PollUntil(
        *client, notices, [&] { return !notices.results.empty(); }, [&] { wire.EchoHead(); }));
    const HttpResult& r = notices.results[0];
    ASSERT_EQ(r.state, HttpState::Finished) << r.error;
    EXPECT_EQ(r.status, 299);
    EXPECT_EQ(r.statusMessage, "Head Echoed");
    EXPECT_EQ(r.body.rfind("POST / HTTP/1.1\r\n", 0), 0u) << r.body;
    EXPECT_NE(r.body.find("\r\nX-Empty:\r\n"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("\r\nContent-Length: 5000\r\n"), std::string::npos) << r.body;
    EXPECT_EQ(r.body.find("Expect"), std::string::npos) << r.body;
}

TEST_F(HttpClientTest, RequestsRefusedBeforeSendingEndNeverStarted) {
    auto client = MakeCurlHttpClient();
    HttpCall badHeader = Get(server_.Url("/ok"));
    badHeader.headers = {{"X-Tenfold-Tag", "a\r\nX-Injected: 1"}};
    struct Case {
        HttpCall call;
        const char* why;
    };
    const std::vector<Case> cases = {
        {Get("not an address"), "not a valid"},
        {Get("ftp://127.0.0.1/file"), "only http and https"},
        {Get("file:///etc/passwd"), "only http and https"},
        {badHeader, "malformed"},
    };
    std::vector<HttpCall> calls;
    for (const Case& c : cases) calls.push_back(c.call);
    const std::vector<HttpResult> results = SendAll(*client, calls);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(results[i].state, HttpState::Initial) << cases[i].call.url;
        EXPECT_NE(results[i].error.find(cases[i].why), std::string::npos) << results[i].error;
    }
}

TEST_F(HttpClientTest, PlainHttpToAnotherHostIsRefusedWithoutAnyConnection) {
    // A documentation address that must never be contacted: the refusal is immediate, at the
    // very first poll, and says why.
    auto client = MakeCurlHttpClient();
    Notices notices;
    client->Send(Get("http://192.0.2.10/api/game/start"), notices.Callback());
    client->Send(Get("HTTP://Game.Example/api"), notices.Callback());
    client->Send(Get("http://127.0.0.1@192.0.2.10/api"), notices.Callback());  // a user name
    const auto start = Clock::now();
    notices.polling = true;
    client->Poll();
    notices.polling = false;
    EXPECT_LT(Clock::now() - start, 50ms);
    ASSERT_EQ(notices.results.size(), 3u);
    for (const HttpResult& r : notices.results) EXPECT_EQ(r.state, HttpState::Initial);
    EXPECT_NE(notices.results[0].error.find("192.0.2.10"), std::string::npos);
    EXPECT_NE(notices.results[0].error.find("allowCleartext"), std::string::npos);
    EXPECT_NE(notices.results[2].error.find("192.0.2.10"), std::string::npos);

    // A name that is not loopback (pinned to this test's server, so nothing is looked up or
    // leaves the machine) goes out only when the setting allows cleartext.
    const std::string pin = "game.tenfold.test:" + std::to_string(server_.port()) + ":127.0.0.1";
    const std::string url = "http://game.tenfold.test:" + std::to_string(server_.port()) + "/ok";
    HttpClientOptions pinned;
    pinned.pinnedHosts = {pin};
    EXPECT_EQ(SendAll(*MakeCurlHttpClient(pinned), {Get(url)})[0].state, HttpState::Initial);
    pinned.allowCleartext = true;
    const HttpResult allowed = SendAll(*MakeCurlHttpClient(pinned), {Get(url)})[0];
    EXPECT_EQ(allowed.state, HttpState::Finished) << allowed.error;
    EXPECT_EQ(allowed.body, "hello");

    // Every spelling of loopback is let through (the ones the server does not listen on are
    // refused by the system, not by the rule).
    const std::string port = std::to_string(server_.port());
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.8.9.10", "[::1]"}) {
        const HttpResult r =
            SendAll(*client, {Get(std::string("http://") + host + ":" + port + "/ok")})[0];
        EXPECT_NE(r.state, HttpState::Initial) << host << ": " << r.error;
    }
}

TEST_F(HttpClientTest, TransportFailuresEndInError) {
    HttpClientOptions limited;
    limited.maxBodyBytes = 64 * 1024;
    auto client = MakeCurlHttpClient(limited);
    RawSocket refusing(-1);
    RawSocket hangingUp(8);
    Notices notices;
    client->Send(Get(refusing.Url()), notices.Callback());
    client->Send(Get(hangingUp.Url()), notices.Callback());
    ASSERT_TRUE(PollUntil(
        *client, notices, [&] { return notices.results.size() == 2; },
        [&] { hangingUp.HangUp(); }));
    for (const HttpResult& r : notices.results) {
        EXPECT_EQ(r.state, HttpState::Error);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.status, 0);
    }

    // The reply limit: a body of exactly the limit is kept, one byte more ends the request.
    const std::vector<HttpResult> sized =
        SendAll(*client, {Get(server_.Url("/size?n=65536")), Get(server_.Url("/size?n=65537")),
                          Get(server_.Url("/size?n=5000000"))});
    EXPECT_EQ(sized[0].state, HttpState::Finished);
    EXPECT_EQ(sized[0].body.size(), 65536u);
    for (const HttpResult& r : {sized[1], sized[2]}) {
        EXPECT_EQ(r.state, HttpState::Error);
        EXPECT_EQ(r.body, "");
        EXPECT_NE(r.error.find("larger than 65536 bytes"), std::string::npos) << r.error;
    }
}

TEST_F(HttpClientTest, TimeOutsTellConnectingFromWaiting) {
    // Waiting for the answer: the whole-request limit of one second passes.
    HttpClientOptions quick;
    quick.connectTimeoutMs = 300;
    auto client = MakeCurlHttpClient(quick);
    const auto start = Clock::now();
    const HttpResult late = SendAll(*client, {Get(server_.Url("/slow"), 1)})[0];
    EXPECT_EQ(late.state, HttpState::TimedOut) << late.error;
    EXPECT_GE(Clock::now() - start, 900ms);
    EXPECT_EQ(late.body, "");

    // Reaching the server: its queue is full, so the connection is never made.
    RawSocket stalled(0);
    stalled.FillQueue();
    const HttpResult unreachable = SendAll(*client, {Get(stalled.Url(), 5)})[0];
    EXPECT_EQ(unreachable.state, HttpState::ConnectionTimedOut) << unreachable.error;
}

TEST_F(HttpClientTest, AbortReportsAbortedOnceAtTheNextPoll) {
    auto client = MakeCurlHttpClient();
    Notices notices;
    const HttpRequestId slow = client->Send(Get(server_.Url("/slow")), notices.Callback());
    const HttpRequestId ok = client->Send(Get(server_.Url("/ok")), notices.Callback());
    for (int i = 0; i < 5; ++i) client->Poll();  // under way
    client->Abort(slow);
    for (const HttpResult& r : notices.results) EXPECT_NE(r.state, HttpState::Aborted);
    EXPECT_EQ(client->InFlight(), 2u - notices.results.size());
    ASSERT_TRUE(PollUntil(*client, notices, [&] { return notices.results.size() == 2; }));
    client->Abort(slow);  // already reported: nothing more
    client->Abort(ok);
    for (int i = 0; i < 5; ++i) client->Poll();
    ASSERT_EQ(notices.results.size(), 2u);
    const HttpResult& aborted =
        notices.results[0].state == HttpState::Aborted ? notices.results[0] : notices.results[1];
    EXPECT_EQ(aborted.state, HttpState::Aborted);
    EXPECT_EQ(aborted.body, "");
    EXPECT_EQ(client->InFlight(), 0u);
}

TEST_F(HttpClientTest, ACallbackMaySendAgainAndTheClientMayEndWithRequestsOut) {
    // The retry routine sends again from inside a notice; the new request runs on.
    auto client = MakeCurlHttpClient();
    Notices notices;
    int attempts = 0;
    std::function<void(const HttpResult&)> retry = [&](const HttpResult& r) {
        notices.results.push_back(r);
        if (++attempts < 3) client->Send(Get(server_.Url("/fail")), retry);
    };
    client->Send(Get(server_.Url("/fail")), retry);
    ASSERT_TRUE(PollUntil(*client, notices, [&] { return notices.results.size() == 3; }));
    for (const HttpResult& r : notices.results) EXPECT_EQ(r.status, 500);

    // Ending with requests out reports nothing and leaves nothing behind.
    bool heard = false;
    client->Send(Get(server_.Url("/slow")), [&](const HttpResult&) { heard = true; });
    client->Poll();
    client->Send(Get("http://192.0.2.10/"), [&](const HttpResult&) { heard = true; });
    client.reset();
    EXPECT_FALSE(heard);
}

// The module built beside the program holds the same client, made with the options as given:
// a name pinned to this test's server is reached only where cleartext is allowed, and card
// data never goes over plain http to it.
TEST_F(HttpClientTest, TheModuleClientKeepsTheRulesWithTheOptionsItWasGiven) {
    const std::string port = std::to_string(server_.port());
    struct Case {
        bool allowCleartext;
        bool cardData;
        HttpState state;
    };
    for (const Case& c :
         {Case{false, false, HttpState::Initial}, Case{true, false, HttpState::Finished},
          Case{true, true, HttpState::Initial}}) {
        SCOPED_TRACE(testing::Message()
                     << "cleartext " << c.allowCleartext << " card " << c.cardData);
        HttpClientOptions options;
        options.allowCleartext = c.allowCleartext;
        options.pinnedHosts = {"game.tenfold.test:" + port + ":127.0.0.1"};
        LoadedHttpClient loaded = OpenCurlModule(TENFOLD_CURL_MODULE, options);
        ASSERT_TRUE(loaded.client) << loaded.error;
        HttpCall call = Get("http://game.tenfold.test:" + port + "/ok");
        call.cardData = c.cardData;
        const HttpResult r = SendAll(*loaded.client, {call})[0];
        EXPECT_EQ(r.state, c.state) << r.error;
        if (c.state == HttpState::Finished) {
            EXPECT_EQ(r.body, "hello");
        }
    }
    const LoadedHttpClient missing = OpenCurlModule("/nonexistent/tenfold-curl.so", {});
    EXPECT_FALSE(missing.client);
    EXPECT_NE(missing.error.find("cannot load /nonexistent/tenfold-curl.so"), std::string::npos);
}

// The window's way: a request sent before the modules load goes out once they have, from the
// build folder, to a name only the options it was made with can reach.
TEST_F(HttpClientTest, TheWindowsClientServesOnceItsModuleHasLoaded) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string port = std::to_string(server_.port());
    HttpClientOptions options;
    options.allowCleartext = true;
    options.pinnedHosts = {"game.tenfold.test:" + port + ":127.0.0.1"};
    BackendModules modules(TENFOLD_MODULES_DIR, options);
    auto client = modules.MakeHttpClient();
    auto audio = modules.MakeAudioDevice();
    Notices notices;
    client->Send(Get("http://game.tenfold.test:" + port + "/ok"), notices.Callback());
    EXPECT_EQ(client->InFlight(), 1u);
    modules.StartLoading();
    ASSERT_TRUE(PollUntil(*client, notices, [&] { return !notices.results.empty(); }));
    EXPECT_EQ(notices.results[0].state, HttpState::Finished) << notices.results[0].error;
    EXPECT_EQ(notices.results[0].body, "hello");
    EXPECT_TRUE(notices.allInsidePoll);
}

}  // namespace
}  // namespace tf
