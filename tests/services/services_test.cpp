// The local game server over loopback: every body form signed as the game signs it, the
// encrypted envelope, compressed replies, the test control's outcomes, the charging flow with
// the sandbox pay page, and a log that never shows a secret.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "codec.h"
#include "signing.h"
#include "support/services_process.h"

// POSIX leaves this declaration to the program. RunServices hands it to posix_spawn so that the
// child gets the environment of the test.
extern char** environ;

namespace tf::services {
namespace {

using nlohmann::json;
using tf::testing::ServicesProcess;

// The key that signs game-server requests. The signature test has its worked digest computed over
// exactly this text, so a change here invalidates the digest written in two tests.
constexpr const char* kAuthKey = "sandbox-key";
constexpr const char* kEncryptKey = "0123456789abcdef0123456789abcdef";  // 32 bytes: AES-256
// A fixed stamp for sealing envelopes, so that nothing in these tests depends on the clock. The
// server therefore must accept a stamp that lies in the past.
constexpr long long kStamp = 1700000000;

// Makes a new folder for each call, so that tests running side by side do not share settings
// files. mkdtemp writes the chosen letters over the X's in place, which is why it gets the
// string's writable buffer; the result is copied into a path before that string goes away.
std::filesystem::path TempFolder() {
    auto base = std::filesystem::temp_directory_path() / "tenfold-services-test";
    std::filesystem::create_directories(base);
    char pattern[] = "run-XXXXXX";
    std::string path = (base / pattern).string();
    return mkdtemp(path.data());
}

// The stream is a temporary that closes at the end of its statement, so the file is complete on
// disk before its name is handed to a new process.
std::string WriteSettings(const std::filesystem::path& folder, const json& settings) {
    std::string file = (folder / "settings.json").string();
    std::ofstream(file) << settings.dump(2);
    return file;
}

constexpr const char* kAppKey = "sandbox-app";
// Signs payment-centre calls and is also the cipher key of the card helper. Its 24 characters are
// a key length AES accepts, so a replacement must have 16, 24 or 32.
constexpr const char* kAppSecret = "sandbox-paycentre-secret";

// Returns a new object at each call, so a test can change or erase a field before starting its
// server without touching the others. The encryption switch is given here as text, not as a JSON
// boolean.
json SandboxSettings() {
    return {{"authKey", kAuthKey},
            {"messageEncryptKey", kEncryptKey},
            {"isOpenMessageEncrypt", "true"},
            {"payCenterUrl", "http://127.0.0.1:8787"},
            {"payCenterAppKey", kAppKey},
            {"payCenterAppSecret", kAppSecret}};
}

// A reply as the game reads it: JSON, or Base64 of zlib of JSON when it has no "{".
json ReadReply(const std::string& body) {
    // The brace is a sure sign because the Base64 alphabet does not contain it. Malformed JSON
    // gives a discarded value and an undecodable body a null one; neither throws here. Unpacking
    // is capped at 1 MiB.
    if (body.find('{') != std::string::npos) return json::parse(body, nullptr, false);
    auto zipped = Base64Decode(body);
    auto text = zipped ? ZlibInflate(*zipped, 1u << 20) : std::nullopt;
    return text ? json::parse(*text, nullptr, false) : json();
}

// The query string the game sends: the signature first, then the parameters in signed order
// with only "&" escaped.
std::string SignedQuery(const ParamList& params, const std::string& authKey) {
    ParamList sorted = params;
    // The sort has to be stable: equal keys keep the order in which they were given, which the
    // signed text does too, so query and signature stay in step.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string query = "signature=" + Signature(params, true, authKey);
    for (const auto& [key, value] : sorted) {
        // A raw "&" inside a value would end the parameter early: "a&b" must travel as "a%26b".
        // The other characters go out as they are.
        query += "&" + key + "=" + std::regex_replace(value, std::regex("&"), "%26");
    }
    return query;
}

TEST(Signing, CanonicalTextFollowsTheGamesRules) {
    struct Case {
        const char* what;
        ParamList params;
        bool isGet;
        const char* canonical;
    };
    // The two file rows show that position decides. Sorted as a, file, timestamp, the file is
    // second and dropped; sorted as file, timestamp, it is first and stays. In the GET row just
    // the picture address has its "&" escaped, while the name keeps "c&d".
    const Case cases[] = {
        {"worked example",
         {{"name", "paypal"}, {"charge_id", "3"}, {"timestamp", "123"}},
         false,
         "charge_id=3&name=paypal&timestamp=123"},
        {"no parameters of its own", {{"timestamp", "123"}}, false, "timestamp=123"},
        {"signature is never signed",
         {{"timestamp", "1"}, {"signature", "abc"}},
         true,
         "timestamp=1"},
        {"file left out from the second place on",
         {{"timestamp", "1"}, {"file", "x"}, {"a", "2"}},
         false,
         "a=2&timestamp=1"},
        {"file kept when it sorts first",
         {{"timestamp", "1"}, {"file", "x"}},
         false,
         "file=x&timestamp=1"},
        {"picture & escaped in GET",
         {{"picture_url", "a&b"}, {"name", "c&d"}},
         true,
         "name=c&d&picture_url=a%26b"},
        {"picture & kept in a body", {{"picture_url", "a&b"}}, false, "picture_url=a&b"},
        {"equal keys keep their order", {{"k", "2"}, {"k", "1"}}, false, "k=2&k=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanonicalText(c.params, c.isGet), c.canonical) << c.what;
    }
    // SHA-1 of "charge_id=3&name=paypal&timestamp=123sandbox-key", worked out on its own.
    EXPECT_EQ(Signature(cases[0].params, false, kAuthKey),
              "1a9e9795614c73063885ea9693b665ce71517fae");
}

// Runs the services program as its own process for each test and talks to it through one HTTP
// client. Send() signs and shapes a request, Call() adds the reading of the reply, Next() sets
// outcomes in advance and Requests() returns what the server recorded.
class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { StartWith(SandboxSettings()); }

    // Also called from tests that need other settings or arguments, after a TearDown() of their
    // own. The client is made last because the port is known only once the process has started.
    void StartWith(const json& settings, std::vector<std::string> extraArgs = {}) {
        folder_ = TempFolder();
        ASSERT_TRUE(services_.Start({WriteSettings(folder_, settings), 120, extraArgs}))
            << services_.error();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", services_.port());
        client_->set_read_timeout(10);
    }

    // Some tests call this by hand before StartWith(), and the framework calls it again at the
    // end. Skipping the call by hand would lose the first folder's name, as StartWith() overwrites
    // folder_, and leave it on disk.
    void TearDown() override {
        client_.reset();
        services_.Stop();
        std::filesystem::remove_all(folder_);
    }

    // PARAMS to /api/PATH signed with AUTHKEY and sent in FORM: "query", "form",
    // "multipart" (with an attached file), "json" or "envelope".
    httplib::Result Send(const std::string& path, const std::string& form, const ParamList& params,
                         const std::string& authKey = kAuthKey) {
        std::string address = "/api/" + path;
        // The query form is the one signed by the GET rule, inside SignedQuery(). The forms below
        // use the body rule, where a picture address keeps its "&".
        if (form == "query") return client_->Get(address + "?" + SignedQuery(params, authKey));
        std::string signature = Signature(params, false, authKey);
        if (form == "form") {
            httplib::Params fields(params.begin(), params.end());
            fields.emplace("signature", signature);
            return client_->Post(address, fields);
        }
        if (form == "multipart") {
            // The attached file is added after signing and is not among the signed parameters. A
            // text parameter may be named "file" as well, and then two parts carry that name.
            httplib::MultipartFormDataItems items;
            for (const auto& [key, value] : params) items.push_back({key, value, "", ""});
            items.push_back({"signature", signature, "", ""});
            items.push_back({"file", "\x89PNG...", "shot.png", "image/png"});
            return client_->Post(address, items);
        }
        // An envelope is signed twice: the JSON inside carries its own signature, and sealing adds
        // one over the cipher text and the stamp.
        std::string body = SignedJsonBody(params, authKey);
        if (form == "envelope") body = SealEnvelope(body, kStamp, kEncryptKey, authKey);
        return client_->Post(address, body, "application/json");
    }

    // When no reply came the result is a null value, so a comparison of its code simply fails and
    // the test goes on.
    json Call(const std::string& path, const ParamList& params, const std::string& form = "form") {
        auto res = Send(path, form, params);
        if (!res) return json();
        return ReadReply(res->body);
    }

    // An ASSERT in a helper returns from the helper, not from the test, so a refused outcome is
    // recorded as a failure and the test carries on.
    void Next(const json& outcome) { ASSERT_TRUE(services_.SetNext(outcome)) << outcome.dump(); }
    json Requests() { return services_.Requests(); }

    std::filesystem::path folder_;
    ServicesProcess services_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServicesTest, WorkedExampleIsAcceptedAndAnyChangeIsRefused) {
    const std::string sig = "1a9e9795614c73063885ea9693b665ce71517fae";
    struct Case {
        const char* body;
        int code;
    };
    // The digest belongs to charge_id 3 and timestamp 123. Changing either by one must break it,
    // and the last row has no signature field at all.
    const Case cases[] = {
        {"name=paypal&charge_id=3&timestamp=123&signature=", 0},
        {"name=paypal&charge_id=4&timestamp=123&signature=", 1099},
        {"name=paypal&charge_id=3&timestamp=124&signature=", 1099},
        {"name=paypal&charge_id=3&timestamp=123", 1099},
    };
    for (const Case& c : cases) {
        std::string body = c.body;
        // Rows ending in "=" get the digest appended. The unsigned row ends in "123" and is sent
        // as it stands.
        if (body.ends_with("=")) body += sig;
        auto res = client_->Post("/api/charge/create/", body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << c.body;
        json reply = json::parse(res->body);
        EXPECT_EQ(reply["code"], c.code) << c.body;
        EXPECT_TRUE(reply["time"].is_number_integer()) << c.body;
        // A refusal must carry no data, so the field is expected exactly when the code is 0.
        EXPECT_EQ(reply.contains("data"), c.code == 0) << c.body;
    }
}

TEST_F(ServicesTest, EveryBodyFormIsVerified) {
    // The values hold "&", "=", ";" and "+", which each body form escapes in its own way. Sorted,
    // "file" comes second after charge_id, so it takes no part in the signature but still has to
    // arrive.
    const ParamList params = {
        {"name", "paypal"}, {"charge_id", "2"}, {"picture_url", "cdn.example/p.png;w=1&h=2"},
        {"note", "1+1"},    {"file", "memo"},   {"timestamp", "1700000000"}};
    for (std::string form : {"query", "form", "multipart", "json", "envelope"}) {
        auto good = Send("charge/create/", form, params);
        ASSERT_TRUE(good) << form;
        json reply = ReadReply(good->body);
        EXPECT_EQ(reply["code"], 0) << form << ": " << good->body;
        EXPECT_EQ(reply["data"]["charge_id"], 2) << form;

        auto bad = Send("charge/create/", form, params, "another-key");
        ASSERT_TRUE(bad) << form;
        EXPECT_EQ(ReadReply(bad->body)["code"], 1099) << form;

        json arrived = Requests();
        // One good and one bad request per form. The count holds on each pass because
        // ResetControl() at the end clears the record.
        ASSERT_EQ(arrived.size(), 2u) << form;
        EXPECT_EQ(arrived[0]["body"], form);
        EXPECT_EQ(arrived[0]["signatureOk"], true) << form;
        EXPECT_EQ(arrived[1]["signatureOk"], false) << form;
        EXPECT_EQ(arrived[0]["params"]["picture_url"], "cdn.example/p.png;w=1&h=2") << form;
        EXPECT_EQ(arrived[0]["params"]["note"], "1+1") << form;
        EXPECT_FALSE(arrived[0]["params"].contains("signature")) << form;
        EXPECT_EQ(arrived[0]["files"], form == "multipart" ? 1 : 0);
        services_.ResetControl();
    }
}

TEST_F(ServicesTest, EnvelopeNeedsItsSignatureAndItsKey) {
    const ParamList params = {{"timestamp", "1700000000"}};
    std::string body = SignedJsonBody(params, kAuthKey);
    json sealed = json::parse(SealEnvelope(body, kStamp, kEncryptKey, kAuthKey));
    json wrongSignature = sealed;
    // Changing the stamp while keeping the old signature breaks the outer check before anything is
    // deciphered.
    wrongSignature["timestamp"] = kStamp + 1;
    // Here the outer signature is right, since it is made with the proper authKey. What fails is
    // opening the cipher text with the server's own key.
    json wrongKey = json::parse(SealEnvelope(body, kStamp, "fedcba9876543210", kAuthKey));
    json emptyCipher = sealed;
    emptyCipher["encrypted"] = "";
    // Signed again over the empty text, so the signature check passes and the refusal has to come
    // from the missing cipher. The next envelope is signed again for the same reason.
    emptyCipher["signature"] = EnvelopeSignature("", std::to_string(kStamp), kAuthKey);
    json notZlib = sealed;
    notZlib["encrypted"] = Base64Encode("not a zlib stream");
    notZlib["signature"] = EnvelopeSignature(notZlib["encrypted"].get<std::string>(),
                                             std::to_string(kStamp), kAuthKey);

    struct Case {
        const char* what;
        json envelope;
        int code;
    };
    const Case cases[] = {
        {"sealed as the game seals it", sealed, 0},
        {"changed after signing", wrongSignature, 1099},
        {"another encryption key", wrongKey, 1099},
        {"encryption failed on the way", emptyCipher, 1099},
        {"not zlib inside", notZlib, 1099},
    };
    for (const Case& c : cases) {
        auto res = client_->Post("/api/charge/channel", c.envelope.dump(), "application/json");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(json::parse(res->body)["code"], c.code) << c.what;
    }
}

TEST_F(ServicesTest, EnvelopeIsRefusedWhileEncryptionIsSwitchedOff) {
    // SetUp has already started a server with encryption on, and the setting is read from the file
    // at start, so that server is stopped and another one started.
    TearDown();
    json settings = SandboxSettings();
    settings["isOpenMessageEncrypt"] = "false";
    StartWith(settings);
    auto res = Send("charge/channel", "envelope", {{"timestamp", "1"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body)["code"], 1099);
    // The plain JSON body shows that the switch shuts out envelopes and not signed requests in
    // general.
    EXPECT_EQ(json::parse(Send("charge/channel", "json", {{"timestamp", "1"}})->body)["code"], 0);
}

TEST_F(ServicesTest, CompressedReplyIsBase64OfZlib) {
    auto plain = Send("charge/mall", "form", {{"timestamp", "1"}});
    // gz_compress is an ordinary signed parameter: the client asks for compression in the request,
    // not by an HTTP header.
    auto zipped = Send("charge/mall", "form", {{"gz_compress", "1"}, {"timestamp", "1"}});
    ASSERT_TRUE(plain && zipped);
    EXPECT_NE(plain->body.find('{'), std::string::npos);
    EXPECT_EQ(zipped->body.find('{'), std::string::npos);
    json reply = ReadReply(zipped->body);
    EXPECT_EQ(reply["code"], 0);
    // Only the data is compared, because the replies also carry a time, which may differ between
    // two requests.
    EXPECT_EQ(reply["data"], json::parse(plain->body)["data"]);
}

TEST_F(ServicesTest, ControlSetsTheOutcomeOfTheNextRequests) {
    struct Case {
        json outcome;
        // Returns nothing because ASSERT macros may be used only in functions without a result.
        std::function<void(const httplib::Result&)> check;
    };
    const Case cases[] = {
        {{{"outcome", "code"}, {"code", 1204}},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             EXPECT_EQ(json::parse(res->body)["code"], 1204);
         }},
        {{{"outcome", "status"}},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 500);
         }},
        {{{"outcome", "garbage"}},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 200);
             EXPECT_TRUE(json::parse(res->body, nullptr, false).is_discarded());
             EXPECT_FALSE(Base64Decode(res->body).has_value());
         }},
        {{{"outcome", "gzip"}},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             EXPECT_EQ(res->body.find('{'), std::string::npos);
             EXPECT_EQ(ReadReply(res->body)["code"], 0);
         }},
        {{{"outcome", "echo"}},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             const json reply = json::parse(res->body);
             EXPECT_EQ(reply["code"], 0);
             EXPECT_EQ(reply["echo"]["timestamp"], "1");
             EXPECT_NE(reply["echo_query"].get<std::string>().find("timestamp=1"),
                       std::string::npos);
         }},
        {{{"outcome", "drop"}},
         [](const httplib::Result& res) { EXPECT_FALSE(res) << "the reply should be cut off"; }},
        {{{"outcome", "delay"}, {"ms", 3000}},
         [](const httplib::Result& res) { EXPECT_EQ(res.error(), httplib::Error::Read); }},
    };
    // One second is less than the 3 seconds of the delayed row, so that request ends on the
    // client's side with a read error. The rows that answer at once are not affected.
    client_->set_read_timeout(1);
    for (const Case& c : cases) {
        json outcome = c.outcome;
        outcome["path"] = "charge/channel";
        Next(outcome);
        auto start = std::chrono::steady_clock::now();
        c.check(Send("charge/channel", "form", {{"timestamp", "1"}}));
        // The limit lies between the client's 1 second and the server's 3, so it fails if the
        // client sits out the whole delay.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500))
            << outcome.dump();
        // Taken once: the request after it is answered as usual.
        EXPECT_EQ(Call("charge/channel", {{"timestamp", "1"}})["code"], 0) << outcome.dump();
    }
    json arrived = Requests();
    // Each case sent two requests, so the one with the outcome is at 2 * i and its ordinary
    // follower at 2 * i + 1. The fourth case, for example, has entries 6 and 7.
    ASSERT_EQ(arrived.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(arrived[2 * i]["outcome"], cases[i].outcome["outcome"]);
        EXPECT_EQ(arrived[2 * i + 1]["outcome"], "");
    }
}

TEST_F(ServicesTest, OutcomesQueueByCountAndPath) {
    // The outcomes for one path are used up in the order they were set: 1128 twice, then 503,
    // after which the usual answer is back.
    Next({{"path", "charge/mall"}, {"outcome", "code"}, {"code", 1128}, {"count", 2}});
    Next({{"path", "charge/mall"}, {"outcome", "status"}, {"status", 503}});
    // "*" fits any path and is used once. kyc/status has no outcome of its own and takes it, so
    // its second call gets 0 and none is left over for charge/mall.
    Next({{"path", "*"}, {"outcome", "code"}, {"code", 1000}});
    EXPECT_EQ(Call("kyc/status", {{"kyc_level", "1"}, {"timestamp", "1"}})["code"], 1000);
    EXPECT_EQ(Call("kyc/status", {{"kyc_level", "1"}, {"timestamp", "1"}})["code"], 0);
    EXPECT_EQ(Call("charge/mall", {{"timestamp", "1"}})["code"], 1128);
    EXPECT_EQ(Call("charge/mall", {{"timestamp", "1"}})["code"], 1128);
    EXPECT_EQ(Send("charge/mall", "form", {{"timestamp", "1"}})->status, 503);
    EXPECT_EQ(Call("charge/mall", {{"timestamp", "1"}})["code"], 0);

    // Refused in turn: an outcome that does not exist, one without a path, a "code" outcome
    // without its code, and a delay of ten minutes.
    for (json bad : {json{{"path", "charge/mall"}, {"outcome", "explode"}},
                     json{{"outcome", "drop"}}, json{{"path", "charge/mall"}, {"outcome", "code"}},
                     json{{"path", "charge/mall"}, {"outcome", "delay"}, {"ms", 600000}}}) {
        auto res = client_->Post("/control/next", bad.dump(), "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << bad.dump();
    }
}

TEST_F(ServicesTest, PackIsBoughtOnThePayPage) {
    json mall = Call("charge/mall", {{"timestamp", "1"}}, "query");
    ASSERT_EQ(mall["data"]["list"].size(), 7u);
    // The list starts at pack 1, so index 3 holds pack 4.
    json pack4 = mall["data"]["list"][3];
    EXPECT_EQ(pack4["id"], 4);
    EXPECT_EQ(pack4["amount"], 50.0);
    EXPECT_EQ(pack4["extra_items"]["2"], 5000.0);

    json created =
        Call("charge/create/", {{"name", "paypal"}, {"charge_id", "4"}, {"timestamp", "1"}});
    ASSERT_EQ(created["code"], 0);
    std::string orderId = created["data"]["order_id"];
    std::string url = created["data"]["url"];
    // An order id is the channel name, an underscore and a rest. Cutting at the last underscore
    // keeps a channel name that contains one itself in one piece.
    EXPECT_EQ(orderId.substr(0, orderId.rfind('_')), "paypal");
    ASSERT_EQ(url.rfind(services_.baseUrl() + "/sandbox/pay/", 0), 0u) << url;

    // The client is bound to host and port and takes a path, so the base address is cut off. The
    // check above guarantees that the address starts with it.
    std::string page = url.substr(services_.baseUrl().size());
    auto shown = client_->Get(page);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body.find(">Pay</button>"), std::string::npos);
    EXPECT_NE(shown->body.find("$50.00"), std::string::npos);
    auto paid = client_->Post(page + "/pay", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(paid);
    // The client does not follow redirects by default, so the 303 and its Location can be
    // inspected here.
    EXPECT_EQ(paid->status, 303);
    std::string end = paid->get_header_value("Location");
    // The marker is the piece of an address by which the payment is seen to have ended; the page's
    // redirect has to contain it, or the end would go unnoticed.
    std::string marker = created["data"]["monitor"]["sub_string"][0];
    EXPECT_NE(end.find(marker), std::string::npos) << end;
    EXPECT_EQ(client_->Get(end.substr(services_.baseUrl().size()))->status, 200);

    json commit = Call("charge/webview/commit",
                       {{"order_id", orderId}, {"end_url", end}, {"timestamp", "1"}});
    ASSERT_EQ(commit["code"], 0);
    EXPECT_EQ(commit["data"]["status"], 3);
    EXPECT_EQ(commit["data"]["charge_amount"]["chips"], 5000);
    EXPECT_EQ(commit["data"]["order_id"], orderId);
    // The game retries a commit: the order stays paid, and coins are counted once.
    json again = Call("charge/webview/commit", {{"order_id", orderId}, {"timestamp", "1"}});
    EXPECT_EQ(again["data"]["status"], 3);
    EXPECT_EQ(again["data"]["balance"]["chips"], 5000);

    // The three refusals share one code: an order that was not created, pack 9 where the list has
    // 7, and a channel name with markup in it.
    EXPECT_EQ(Call("charge/webview/commit", {{"order_id", "paypal_1"}, {"timestamp", "1"}})["code"],
              20001);
    EXPECT_EQ(Call("charge/create/",
                   {{"name", "paypal"}, {"charge_id", "9"}, {"timestamp", "1"}})["code"],
              20001);
    EXPECT_EQ(
        Call("charge/create/", {{"name", "<b>"}, {"charge_id", "1"}, {"timestamp", "1"}})["code"],
        20001);
    // An unknown operation is refused by HTTP status, although it is signed correctly.
    auto unknown = Send("no/such/operation", "form", {{"timestamp", "1"}});
    EXPECT_EQ(unknown->status, 404);
}

TEST_F(ServicesTest, OrderIsSettledByWhereThePageEnded) {
    // Creates an order through either of two paths. They name the id differently: payment/order
    // answers with app_order_id, charge/create/ with order_id.
    auto newOrder = [&](const char* path) {
        json created = Call(path, {{"name", "paypal"}, {"charge_id", "1"}, {"timestamp", "1"}});
        std::string key = std::string(path) == "payment/order" ? "app_order_id" : "order_id";
        return created["data"][key].get<std::string>();
    };
    auto commit = [&](const std::string& orderId, const std::string& endUrl) {
        ParamList params = {{"order_id", orderId}, {"timestamp", "1"}};
        // Leaves end_url out entirely when empty, which stands for a commit that reports no
        // address, as opposed to one that ended on a certain page.
        if (!endUrl.empty()) params.emplace_back("end_url", endUrl);
        return Call("charge/webview/commit", params)["data"]["status"];
    };
    std::string base = services_.baseUrl();

    EXPECT_EQ(commit(newOrder("charge/create/"), ""), 3) << "committed straight away";
    std::string left = newOrder("charge/create/");
    // The address is the pay page itself, without the end marker, so the order counts as closed
    // unpaid and gets 9. With no address at all, the line before the last gave 3.
    EXPECT_EQ(commit(left, base + "/sandbox/pay/" + left), 9) << "closed on the pay page";
    std::string cancelled = newOrder("charge/create/");
    client_->Post("/sandbox/pay/" + cancelled + "/cancel", "", "application/x-www-form-urlencoded");
    // No address is sent, yet the result is 9: the state set by the cancel button outweighs the
    // default of a plain commit.
    EXPECT_EQ(commit(cancelled, ""), 9) << "cancelled on the pay page";
    Next({{"path", "charge/webview/commit"}, {"outcome", "declined"}});
    EXPECT_EQ(commit(newOrder("charge/create/"), ""), 2) << "declined";

    std::string order = newOrder("payment/order");
    // Reads the state without a commit, so the change from 1 to 3 comes from the pay button alone.
    auto query = [&] {
        return Call("payment/query",
                    {{"app_order_id", order}, {"timestamp", "1"}})["data"]["status"];
    };
    EXPECT_EQ(query(), 1) << "waiting for the payer";
    client_->Post("/sandbox/pay/" + order + "/pay", "", "application/x-www-form-urlencoded");
    EXPECT_EQ(query(), 3) << "paid on the page";
}

// A payment-centre call as the game makes it: nonce, app key, user id and time stamp beside
// PARAMS, signed with SECRET, as a form (or a GET query).
httplib::Result PayCentreCall(httplib::Client& client, const std::string& path, ParamList params,
                              bool get = false, const std::string& secret = kAppSecret,
                              const std::string& appKey = kAppKey) {
    // The common fields go in front and are signed together with the caller's. The signature is
    // made before it is added itself, so it covers everything else that is sent.
    params.insert(params.begin(), {{"nonce", "n0nce"},
                                   {"app_key", appKey},
                                   {"app_user_id", "12345"},
                                   {"timestamp", "1700000000"}});
    const std::string signature = PayCentreSignature(params, secret);
    if (get) {
        std::string query = "signature=" + signature;
        // Values are joined without escaping, so a GET caller must pass text that is plain in a
        // query, such as an order number.
        for (const auto& [key, value] : params) query += "&" + key + "=" + value;
        return client.Get("/api/v1/" + path + "?" + query);
    }
    httplib::Params fields(params.begin(), params.end());
    fields.emplace("signature", signature);
    return client.Post("/api/v1/" + path, fields);
}

TEST_F(ServicesTest, PaymentCentreChecksEverySignature) {
    // MD5 of Base64("app_key") Base64("K") "&" Base64("timestamp") Base64("7") "&" "S", worked
    // out on its own.
    EXPECT_EQ(PayCentreSignature({{"timestamp", "7"}, {"app_key", "K"}, {"signature", "x"}}, "S"),
              Md5HexLower("YXBwX2tleQ==Sw==&dGltZXN0YW1wNw==&S"));
    const ParamList order = {{"app_order_id", "2026-1-1-1-123456-12345"},
                             {"amount", "4.99"},
                             {"callback_url", "http://"},
                             {"currency", "USD"}};
    // The centre answers with status 1 for success and 0 for failure, the reverse of the game
    // server, whose code 0 means success.
    struct Case {
        const char* what;
        httplib::Result res;
        int status;
    };
    // The requests are sent while this list is built, from top to bottom. The check of the first
    // recorded request at the end counts on the signed one having gone out first.
    Case cases[] = {
        {"signed", PayCentreCall(*client_, "payments/paypal", order), 1},
        {"another secret", PayCentreCall(*client_, "payments/paypal", order, false, "guess"), 0},
        {"another app key",
         PayCentreCall(*client_, "payments/paypal", order, false, kAppSecret, "other"), 0},
        {"unsigned",
         client_->Post("/api/v1/payments/paypal", "app_key=sandbox-app",
                       "application/x-www-form-urlencoded"),
         0},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(c.res) << c.what;
        const json reply = json::parse(c.res->body);
        EXPECT_EQ(reply["status"], c.status) << c.what << ": " << c.res->body;
        if (c.status == 0) {
            // Secret, app key and missing signature are refused with the same 401.
            EXPECT_EQ(reply["error"]["error_code"], 401) << c.what;
        }
    }
    // A typed JSON body is checked by the text forms the game signed: True, 4.99.
    ParamList typed = {
        {"nonce", "n"},     {"app_key", kAppKey}, {"app_user_id", "1"}, {"app_order_id", "typed-1"},
        {"amount", "4.99"}, {"express", "True"},  {"timestamp", "1"}};
    // Numbers and the boolean go out as JSON values while the signature is made over the text list
    // above. The server has to turn true into "True" and 1 into "1" to arrive at the same digest;
    // "true" would be refused.
    json body = json::object();
    body["nonce"] = "n";
    body["app_key"] = kAppKey;
    body["app_user_id"] = 1;
    body["app_order_id"] = "typed-1";
    body["amount"] = 4.99;
    body["express"] = true;
    body["timestamp"] = 1;
    body["signature"] = PayCentreSignature(typed, kAppSecret);
    auto json_res = client_->Post("/api/v1/payments/paypal", body.dump(), "application/json");
    ASSERT_TRUE(json_res);
    EXPECT_EQ(json::parse(json_res->body)["status"], 1) << json_res->body;
    // An address the centre does not have answers 404 in the centre's own form.
    auto unknown = PayCentreCall(*client_, "payments/nowhere", {});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(json::parse(unknown->body)["status"], 0);
    const json seen = Requests();
    ASSERT_FALSE(seen.empty());
    // Recorded paths, like those given to Next(), keep the "v1/" in front, which tells the
    // centre's requests from the game server's.
    EXPECT_EQ(seen[0]["path"], "v1/payments/paypal");
    EXPECT_EQ(seen[0]["signatureOk"], true);
}

TEST_F(ServicesTest, PaymentCentreOrdersCompleteOrWaitOnTheirPage) {
    // By default a launch completes: the order is paid at once.
    json done = json::parse(
        PayCentreCall(*client_, "payments/paypal", {{"app_order_id", "a-1"}, {"amount", "5"}})
            ->body);
    ASSERT_EQ(done["status"], 1);
    EXPECT_EQ(done["data"]["step"], "complete");
    // order_no is the centre's own number and is used for queries; app_order_id is the one the
    // game chose and the one a retry repeats.
    const std::string first = done["data"]["order_no"];
    auto query = [&](const std::string& orderNo) {
        return json::parse(
            PayCentreCall(*client_, "client/orders/query", {{"order_no", orderNo}}, true)->body);
    };
    // The amount comes back as the text that was sent, "5", not as a number.
    json paid = query(first);
    EXPECT_EQ(paid["status"], 1);
    EXPECT_EQ(paid["data"]["status"], 3);
    EXPECT_EQ(paid["data"]["amount"], "5");
    EXPECT_EQ(paid["data"]["app_order_id"], "a-1");
    // An order number the centre does not know is answered with status 0.
    EXPECT_EQ(query("PC0")["status"], 0);
    // Launching the same app order again (a retry) gives the same order.
    EXPECT_EQ(json::parse(PayCentreCall(*client_, "payments/paypal", {{"app_order_id", "a-1"}})
                              ->body)["data"]["order_no"],
              first);

    // When a test asks, the launch waits on the pay page, whose buttons lead to the end marker.
    for (const char* button : {"pay", "cancel"}) {
        // Set again in each pass, because an outcome is used once and a launch without it would
        // complete at once.
        Next({{"path", "v1/payments/paypal"}, {"outcome", "webview"}});
        json launch = json::parse(PayCentreCall(*client_, "payments/paypal",
                                                {{"app_order_id", std::string("b-") + button}})
                                      ->body);
        ASSERT_EQ(launch["data"]["step"], "webview") << launch.dump();
        const std::string orderNo = launch["data"]["order_no"];
        const std::string url = launch["data"]["url"];
        const std::string marker = launch["data"]["monitor"]["sub_string"][0];
        ASSERT_EQ(url.rfind(services_.baseUrl(), 0), 0u) << url;
        // While nobody has pressed a button the order stays at 1, waiting.
        EXPECT_EQ(query(orderNo)["data"]["status"], 1);
        const std::string page = url.substr(services_.baseUrl().size());
        auto shown = client_->Get(page);
        ASSERT_TRUE(shown);
        EXPECT_NE(shown->body.find(">Pay</button>"), std::string::npos);
        EXPECT_NE(shown->body.find(">Cancel</button>"), std::string::npos);
        auto pressed = client_->Post(page + "/" + button, "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(pressed);
        EXPECT_EQ(pressed->status, 303);
        const std::string end = pressed->get_header_value("Location");
        EXPECT_NE(end.find(marker), std::string::npos) << end;
        EXPECT_EQ(client_->Get(end.substr(services_.baseUrl().size()))->status, 200);
        // Pay leads to 3 and cancel to 9, though both buttons redirect to an address with the same
        // marker. The state has to be learned from the query.
        EXPECT_EQ(query(orderNo)["data"]["status"], std::string(button) == "pay" ? 3 : 9);
    }

    // A query can be told which state to answer; the outcomes of the client tests.
    Next({{"path", "v1/client/orders/query"}, {"outcome", "state"}, {"state", 2}});
    // The told state applies to one answer and does not change the order: the next query gives the
    // stored 3 again.
    EXPECT_EQ(query(first)["data"]["status"], 2);
    EXPECT_EQ(query(first)["data"]["status"], 3);
    // Here code 0 together with a message produces a failed reply whose error text is that
    // message.
    Next({{"path", "v1/client/orders/query"},
          {"outcome", "code"},
          {"code", 0},
          {"message", "busy"}});
    EXPECT_EQ(query(first)["error"]["error_msg"], "busy");
    // "echo": the usual answer, with what the request carried.
    Next({{"path", "v1/client/orders/query"}, {"outcome", "echo"}});
    const json echoed = query(first);
    EXPECT_EQ(echoed["data"]["status"], 3);
    EXPECT_EQ(echoed["echo"]["order_no"], first);
    EXPECT_NE(echoed["echo_query"].get<std::string>().find("order_no=" + first), std::string::npos);
    // A "state" outcome without a state number is refused when it is set, not later when it would
    // be used.
    EXPECT_FALSE(services_.SetNext({{"path", "x"}, {"outcome", "state"}}));
}

// The game deciphers a card helper ("IV#" Base64 of the cipher, under the app secret) to text
// and its payment page decodes that text from Base64 into the script: what a payment centre
// enciphers is the script's Base64.
TEST_F(ServicesTest, ACardPageHelperIsTheBase64OfItsScriptEnciphered) {
    Next({{"path", "v1/payments/credit_card"}, {"outcome", "webview"}});
    const json launch = json::parse(PayCentreCall(*client_, "payments/credit_card",
                                                  {{"app_order_id", "card-1"},
                                                   {"amount", "5"},
                                                   {"card_number", "4000056655665556"},
                                                   {"cvc", "9173"}})
                                        ->body);
    ASSERT_EQ(launch["data"]["step"], "webview") << launch.dump();
    ASSERT_EQ(launch["data"]["helpers"].size(), 1u) << launch.dump();
    const json& helper = launch["data"]["helpers"][0];
    // The helper names the address part on which its script applies, and that part contains the
    // order number, so it fits this order's page alone.
    EXPECT_EQ(helper["sub_string"],
              "/sandbox/paycentre/" + launch["data"]["order_no"].get<std::string>());
    const std::string content = helper["content"];
    // Splits "IV#cipher" at the mark. Base64 has no "#" in its alphabet, so a second one would
    // mean a third part.
    const std::size_t mark = content.find('#');
    ASSERT_NE(mark, std::string::npos) << content;
    ASSERT_EQ(content.find('#', mark + 1), std::string::npos) << "exactly two parts: " << content;
    const auto cipher = Base64Decode(content.substr(mark + 1));
    ASSERT_TRUE(cipher) << content;
    // Undoes the layers from the outside in: Base64 to cipher bytes, then AES-CBC with the app
    // secret as key and the text before the mark as IV, then Base64 once more to reach the script.
    const auto text = AesCbcDecrypt(kAppSecret, content.substr(0, mark), *cipher);
    ASSERT_TRUE(text) << "not enciphered under the app secret with the first part as IV";
    const auto script = Base64Decode(*text);
    ASSERT_TRUE(script) << "the deciphered text is not Base64: " << *text;
    // The page calls the script by its shape, so the check looks at how it begins and leaves the
    // rest free to change.
    EXPECT_EQ(script->rfind("function all(){", 0), 0u) << *script;

    // PayPal launches carry no helper.
    Next({{"path", "v1/payments/paypal"}, {"outcome", "webview"}});
    const json paypal = json::parse(
        PayCentreCall(*client_, "payments/paypal", {{"app_order_id", "paypal-1"}})->body);
    ASSERT_EQ(paypal["data"]["step"], "webview") << paypal.dump();
    EXPECT_FALSE(paypal["data"].contains("helpers"));
}

// Started as `make run` starts it, the centre sends a PayPal payer to its pay page as a real
// one does; a card still pays at once, and a test's own outcome still wins.
TEST_F(ServicesTest, WithPayPalPageAPayPalLaunchWaitsOnThePayPage) {
    TearDown();
    // The option changes the default for PayPal launches, so no Next() is needed before the first
    // one.
    StartWith(SandboxSettings(), {"--paypal-page"});
    const json paypal = json::parse(
        PayCentreCall(*client_, "payments/paypal", {{"app_order_id", "pp-1"}, {"amount", "5"}})
            ->body);
    ASSERT_EQ(paypal["data"]["step"], "webview") << paypal.dump();
    EXPECT_EQ(paypal["data"]["status"], 1);
    EXPECT_EQ(paypal["data"]["url"].get<std::string>().rfind(services_.baseUrl(), 0), 0u);
    EXPECT_EQ(paypal["data"]["monitor"]["sub_string"][0], "/sandbox/paycentre/end");
    // Sent without an outcome set, so the "complete" shows that the option leaves the card channel
    // alone.
    const json card = json::parse(PayCentreCall(*client_, "payments/credit_card",
                                                {{"app_order_id", "card-1"},
                                                 {"amount", "5"},
                                                 {"card_number", "4000056655665556"},
                                                 {"cvc", "9173"}})
                                      ->body);
    EXPECT_EQ(card["data"]["step"], "complete") << card.dump();
    Next({{"path", "v1/payments/paypal"}, {"outcome", "declined"}});
    const json declined =
        json::parse(PayCentreCall(*client_, "payments/paypal", {{"app_order_id", "pp-2"}})->body);
    EXPECT_EQ(declined["data"]["step"], "complete") << declined.dump();
    // A declined order also ends in step "complete": the step says that nothing is left to wait
    // for, and the status of 2 says how it went.
    EXPECT_EQ(declined["data"]["status"], 2);
}

// A payment window of another site goes back to the game's return page: the pay page carries
// the address on through its buttons, and the end page it reached goes with it. Only an
// address on this machine is taken; any other ends on the sandbox's own end page.
TEST_F(ServicesTest, APayPageNamedAReturnAddressOnThisMachineEndsThere) {
    // The two taken rows differ in host name and port, so neither is tied to the server's own
    // port. The last row is on this machine but carries a fragment, after which an added parameter
    // would no longer belong to the query.
    const struct {
        const char* returnUrl;
        bool taken;
    } cases[] = {
        {"http://localhost:8787/play/pay_return.html?ticket=t1", true},
        {"http://127.0.0.1:9/play/pay_return.html?ticket=t1", true},
        {"https://evil.example/steal?ticket=t1", false},
        {"javascript:alert(1)", false},
        {"http://localhost:8787/play/pay_return.html#x", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Without this the launch would complete at once and there would be no page waiting for a
        // button.
        Next({{"path", "v1/payments/paypal"}, {"outcome", "webview"}});
        const json page = json::parse(
            PayCentreCall(*client_, "payments/paypal",
                          {{"app_order_id", "ret-" + std::to_string(++n)}, {"amount", "5"}})
                ->body);
        const std::string orderNo = page["data"]["order_no"];
        auto html = client_->Get("/sandbox/paycentre/" + orderNo +
                                 "?return_url=" + httplib::detail::encode_query_param(c.returnUrl));
        ASSERT_TRUE(html);
        // The page repeats the address in a form field just when it is taken, so the presence of
        // the field tells the decision.
        EXPECT_EQ(html->body.find("name=\"return_url\"") != std::string::npos, c.taken)
            << c.returnUrl;
        // The address is posted even when the page did not offer it, so the button's handler has
        // to judge it anew and cannot count on the page having done so.
        const httplib::Params form = {{"return_url", c.returnUrl}};
        auto paid = client_->Post("/sandbox/paycentre/" + orderNo + "/pay", form);
        ASSERT_TRUE(paid);
        EXPECT_EQ(paid->status, 303);
        const std::string to = paid->get_header_value("Location");
        const std::string end = services_.baseUrl() + "/sandbox/paycentre/end?order_no=" + orderNo;
        // (The client reads Location percent-decoded.)
        if (c.taken) {
            // The address already has a query, so the end page is added with "&":
            // ...pay_return.html?ticket=t1&end= and then the end page with its order number.
            EXPECT_EQ(to.rfind(std::string(c.returnUrl) + "&end=" + end, 0), 0u) << to;
        } else {
            EXPECT_EQ(to.rfind(end, 0), 0u) << to;
        }
    }
}

// What each service took money for, as a test holds the game's coins against it.
TEST_F(ServicesTest, ControlListsEveryOrderWithItsStateAndNoCardData) {
    // Four orders are made to end differently: a card paid at once, a PayPal one cancelled, a
    // game-server one paid on its page and one left alone.
    PayCentreCall(*client_, "payments/credit_card",
                  {{"app_order_id", "card-1"},
                   {"amount", "10"},
                   {"card_number", "4000056655665556"},
                   {"cvc", "9173"}});
    Next({{"path", "v1/payments/paypal"}, {"outcome", "webview"}});
    const json page = json::parse(
        PayCentreCall(*client_, "payments/paypal", {{"app_order_id", "pp-1"}, {"amount", "5"}})
            ->body);
    const std::string orderNo = page["data"]["order_no"];
    client_->Post("/sandbox/paycentre/" + orderNo + "/cancel", "", "text/plain");
    const std::string paid =
        Call("charge/create/",
             {{"name", "paypal"}, {"charge_id", "3"}, {"timestamp", "1"}})["data"]["order_id"];
    client_->Post("/sandbox/pay/" + paid + "/pay", "", "text/plain");
    const std::string left =
        Call("charge/create/",
             {{"name", "paypal"}, {"charge_id", "2"}, {"timestamp", "1"}})["data"]["order_id"];

    auto res = client_->Get("/control/orders");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("4000056655665556"), std::string::npos);
    // The last four digits are searched for as well, since a shortened card number would pass the
    // check for the whole one.
    EXPECT_EQ(res->body.find("5556"), std::string::npos);
    EXPECT_EQ(res->body.find("9173"), std::string::npos);
    const json orders = json::parse(res->body);
    // Keyed by id so that the checks do not depend on the order in which the listing gives them.
    std::map<std::string, json> centre, server;
    for (const json& o : orders["paycentre"]) centre[o["app_order_id"]] = o;
    for (const json& o : orders["server"]) server[o["order_id"]] = o;
    ASSERT_EQ(centre.size(), 2u);
    EXPECT_EQ(centre["card-1"]["state"], 3);
    EXPECT_EQ(centre["card-1"]["channel"], "credit_card");
    EXPECT_EQ(centre["card-1"]["amount"], "10");
    EXPECT_EQ(centre["pp-1"]["state"], 9);
    EXPECT_EQ(centre["pp-1"]["order_no"], orderNo);
    ASSERT_EQ(server.size(), 2u);
    EXPECT_EQ(server[paid]["state"], 3);
    EXPECT_EQ(server[paid]["pack"], 3);
    EXPECT_EQ(server[paid]["coins"], 2000);
    // An order whose page was not used and that was not committed stays at 0.
    EXPECT_EQ(server[left]["state"], 0);
}

TEST_F(ServicesTest, LogHasOneLinePerRequestAndNoSecret) {
    TearDown();
    std::string log =
        (std::filesystem::temp_directory_path() / "tenfold-services-test.log").string();
    // A log left by an earlier run is removed first, so that the line count below covers this run
    // alone.
    std::filesystem::remove(log);
    StartWith(SandboxSettings(), {"--log", log});
    const ParamList params = {{"name", "paypal"}, {"charge_id", "5"}, {"timestamp", "1700000000"}};
    for (std::string form : {"query", "form", "multipart", "json", "envelope"})
        Send("charge/create/", form, params);
    Send("charge/create/", "form", params, "another-key");
    // This goes to the centre, so the log gets lines that the count of charge requests must pass
    // over. They are still searched for secrets.
    PayCentreCall(*client_, "pay/merchant", {{"group", "g"}});
    std::string signature = Signature(params, false, kAuthKey);
    // The server is stopped before the log is read, so that the file is finished. TearDown() stops
    // it once more afterwards.
    EXPECT_EQ(services_.Stop(), 0) << "a clean stop on SIGTERM";

    std::ifstream in(log);
    std::string line;
    int apiLines = 0;
    // A line consists of one word in front, the method, the path, the code, the status and the
    // duration. The path must end without a query, where a GET would show its signature and
    // parameters.
    const std::regex shape(R"(^\S+ (POST|GET) /api/charge/create/ code=-?\d+ status=\d+ \d+ms$)");
    while (std::getline(in, line)) {
        // Besides the keys, the list has a computed signature and two parameter values, so a log
        // line that quotes a request in part is caught too.
        for (const char* secret :
             {kAuthKey, kEncryptKey, kAppSecret, signature.c_str(), "paypal", "1700000000"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        if (line.find("/api/charge") == std::string::npos) continue;
        ++apiLines;
        EXPECT_TRUE(std::regex_search(line, shape)) << line;
    }
    // Five body forms and the request with the wrong key make six; a refused request is logged
    // like the others.
    EXPECT_EQ(apiLines, 6);
    std::filesystem::remove(log);
}

// The browser page below /play/: its files from the page's folders (the first that has one),
// with the headers that let the page use threads on every answer, and nothing outside them.
TEST_F(ServicesTest, ServesThePageAndNothingOutsideIt) {
    TearDown();
    const auto root = TempFolder();
    std::filesystem::create_directories(root / "page" / "sub");
    std::filesystem::create_directories(root / "scripts");
    std::ofstream(root / "page" / "tenfold.html") << "<!doctype html>page";
    std::ofstream(root / "page" / "tenfold.wasm") << "\0asm";
    std::ofstream(root / "page" / ".hidden") << "hidden";
    std::ofstream(root / "scripts" / "home.txt") << "wait 3";
    // Lies beside the served folders, not in them, so it can be reached just by leaving them. The
    // link made below points to it from inside.
    std::ofstream(root / "secret.json") << "{\"authKey\": \"x\"}";
    std::filesystem::create_symlink(root / "secret.json", root / "page" / "link.json");
    // home.txt exists only in the second folder, so its row shows that the search goes on past the
    // first.
    StartWith(SandboxSettings(),
              {"--play", (root / "page").string(), "--play", (root / "scripts").string()});
    // The client would otherwise rewrite the special characters in a path. Sent unchanged,
    // "%2e%2e" and "%5C" reach the server as written.
    client_->set_url_encode(false);

    // A null type or body is not compared. The refused rows cover dots plain and encoded, a
    // doubled slash, an encoded backslash, a hidden file, a link that leads outside, and a folder.
    const struct {
        const char* path;
        int status;
        const char* type;
        const char* body;
    } cases[] = {
        {"/play/", 200, "text/html; charset=utf-8", "<!doctype html>page"},
        {"/play/tenfold.html", 200, "text/html; charset=utf-8", "<!doctype html>page"},
        {"/play/tenfold.wasm", 200, "application/wasm", nullptr},
        {"/play/home.txt", 200, "text/plain; charset=utf-8", "wait 3"},
        {"/play/../secret.json", 404, nullptr, nullptr},
        {"/play/%2e%2e/secret.json", 404, nullptr, nullptr},
        {"/play/sub/../tenfold.html", 404, nullptr, nullptr},
        {"/play//etc/passwd", 404, nullptr, nullptr},
        {"/play/..%5Csecret.json", 404, nullptr, nullptr},
        {"/play/.hidden", 404, nullptr, nullptr},
        {"/play/link.json", 404, nullptr, nullptr},
        {"/play/missing.js", 404, nullptr, nullptr},
        {"/play/sub", 404, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        auto res = client_->Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        if (c.type) {
            EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
        }
        if (c.body) {
            EXPECT_EQ(res->body, c.body) << c.path;
        }
        // Looks for the word inside the file outside the folders, so a leak is noticed even if the
        // status were the expected one.
        EXPECT_EQ(res->body.find("authKey"), std::string::npos) << c.path;
    }
    // The sandbox's answers carry the same headers, so its pages embed in the game's page.
    for (const char* path : {"/play/", "/api/nothing"}) {
        auto res = client_->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << path;
        EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << path;
        EXPECT_EQ(res->get_header_value("Cross-Origin-Resource-Policy"), "same-origin") << path;
    }
    std::filesystem::remove_all(root);
}

// The large binary files go as the build's gzip copies to a client that takes gzip, with the
// same type and headers; the file itself to any other client, and when its copy is older (an
// earlier build's). Text files have no copies: the HTTP library compresses those itself.
TEST_F(ServicesTest, SendsThePagesGzipCopiesToClientsThatTakeThem) {
    TearDown();
    const auto root = TempFolder();
    std::filesystem::create_directories(root / "page");
    const std::string wasm(4096, 'w'), data(4096, 'd');
    std::ofstream(root / "page" / "tenfold.wasm") << wasm;
    std::ofstream(root / "page" / "tenfold.data") << data;
    // Stand-ins for gzip copies, told apart from the files by their bytes.
    std::ofstream(root / "page" / "tenfold.wasm.gz") << "wasm copy";
    std::ofstream(root / "page" / "tenfold.data.gz") << "data copy";
    // Both times are set relative to a file just written, so the test does not depend on the
    // clock. An hour makes the data copy clearly older than its file, while the wasm copy was
    // written after its own.
    const auto now = std::filesystem::last_write_time(root / "page" / "tenfold.wasm");
    std::filesystem::last_write_time(root / "page" / "tenfold.data.gz",
                                     now - std::chrono::hours(1));
    StartWith(SandboxSettings(), {"--play", (root / "page").string()});
    // The stand-ins are not gzip: the client hands over the bytes as they came.
    client_->set_decompress(false);

    // gzip counts when it is named in any letter case with a weight above 0, or covered by "*". An
    // explicit "gzip;q=0" outweighs the star, a weight that cannot be read counts as a refusal,
    // and "gzipped" is another word altogether.
    const struct {
        const char* path;
        const char* acceptEncoding;
        const char* contentEncoding;  // "" for none
        std::string body;
    } cases[] = {
        {"/play/tenfold.wasm", "gzip, deflate, br", "gzip", "wasm copy"},
        {"/play/tenfold.wasm", "br;q=1.0, GZIP;q=0.5", "gzip", "wasm copy"},
        {"/play/tenfold.wasm", "*", "gzip", "wasm copy"},
        {"/play/tenfold.wasm", "", "", wasm},
        {"/play/tenfold.wasm", "identity", "", wasm},
        {"/play/tenfold.wasm", "gzip;q=0, br", "", wasm},
        {"/play/tenfold.wasm", "*, gzip;q=0", "", wasm},
        {"/play/tenfold.wasm", "gzip;q=nope", "", wasm},
        {"/play/tenfold.wasm", "gzipped", "", wasm},
        {"/play/tenfold.data", "gzip", "", data},  // its copy is older
    };
    for (const auto& c : cases) {
        httplib::Headers headers;
        // An empty entry sends no header at all, which is not the same as sending an empty one.
        if (*c.acceptEncoding) headers.emplace("Accept-Encoding", c.acceptEncoding);
        auto res = client_->Get(c.path, headers);
        const std::string what = std::string(c.path) + " for \"" + c.acceptEncoding + "\"";
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->status, 200) << what;
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.contentEncoding) << what;
        EXPECT_EQ(res->body, c.body) << what;
        // Where a copy is sent to some clients, caches learn that the answer depends on it.
        const bool hasCopy = std::string(c.path).ends_with(".wasm");
        // Vary is expected for the wasm file even in the rows that get it uncompressed, because a
        // cache must not hand that answer to everyone. The data file has no usable copy, so its
        // answer is the same for all and carries no Vary.
        EXPECT_EQ(res->get_header_value("Vary"), hasCopy ? "Accept-Encoding" : "") << what;
        EXPECT_EQ(res->get_header_value("Content-Type"),
                  hasCopy ? "application/wasm" : "application/octet-stream")
            << what;
        EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << what;
    }

    // A text file (the page's script) the services gzip themselves, also for a browser that
    // takes brotli: one encoding, which unpacks to the file (and no brotli, which costs a third
    // of a second for the page's script at the library's setting).
    std::string script;
    for (int i = 0; i < 2000; ++i)
        script += "var line" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    // Written while the server is running, so files are looked up at each request and not gathered
    // at the start.
    std::ofstream(root / "page" / "tenfold.js") << script;
    for (const auto& [accept, encoding] :
         {std::pair{"gzip, deflate, br", "gzip"}, std::pair{"br", ""}, std::pair{"", ""}}) {
        SCOPED_TRACE(accept);
        httplib::Headers headers;
        if (*accept) headers.emplace("Accept-Encoding", accept);
        auto res = client_->Get("/play/tenfold.js", headers);
        ASSERT_TRUE(res);
        // The count is checked because a second layer of compression would add a second header,
        // while reading the value alone returns just one.
        EXPECT_EQ(res->get_header_value_count("Content-Encoding"), *encoding ? 1u : 0u);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), encoding);
        EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
        if (*encoding) {
            EXPECT_LT(res->body.size(), script.size() / 3);
            // client_ has unpacking switched off to see the raw bytes. A second client with the
            // default setting unpacks the same answer, which must give back the file.
            httplib::Client unpacking("127.0.0.1", services_.port());
            auto unpacked = unpacking.Get("/play/tenfold.js", headers);
            ASSERT_TRUE(unpacked);
            EXPECT_EQ(unpacked->body, script);
        } else {
            EXPECT_EQ(res->body, script);
        }
    }
    std::filesystem::remove_all(root);
}

TEST(ServicesProcessTest, StopsByItselfAndRefusesSettingsWithoutKey) {
    auto folder = TempFolder();
    ServicesProcess services;
    // No settings file: the shipped sandbox settings.
    ASSERT_TRUE(services.Start({"", 1, {}})) << services.error();
    EXPECT_EQ(services.WaitForExit(20), 0);

    json noKey = SandboxSettings();
    noKey.erase("authKey");
    // Without a signing key no request could be checked, so the program has to refuse to start
    // instead of serving.
    EXPECT_FALSE(services.Start({WriteSettings(folder, noKey), 5, {}}));
    std::filesystem::remove_all(folder);
}

// What one run of the services program said and how it ended.
struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit by itself within the time
    std::string out, err;
};

// Runs the program to its end or until SECONDS have passed and returns what it wrote.
// ServicesProcess expects a server that comes up; this is for runs that are meant to fail, where
// the exit status and the exact output count.
ProgramRun RunServices(const std::filesystem::path& folder, std::vector<std::string> args,
                       int seconds) {
    args.insert(args.begin(), tf::testing::ServicesBinary());
    // The pointers lead into the strings of args, so args must not change from here on; the
    // program's name is therefore put in front first. posix_spawn needs the null pointer as the
    // end of the list.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Output goes to files instead of pipes, so the child cannot block on a full pipe while the
    // loop below only waits for its end.
    const std::string outFile = (folder / "out.txt").string(),
                      errFile = (folder / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // O_TRUNC empties what an earlier run in the same folder left, so the text read afterwards
    // belongs to this run.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    ProgramRun run;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The child has its descriptors by now, so the actions are released before the result is
    // looked at and on both ways out.
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool exited = false;
    // With WNOHANG, waitpid returns 0 while the child is running and its pid once it has ended.
    // The deadline is tested after that, so a child that ends just in time still counts as ended.
    while (!(exited = waitpid(pid, &status, WNOHANG) == pid) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!exited) {
        // SIGKILL cannot be ignored, so the waiting call after it returns soon and clears the
        // child from the process table. The status stays at -1.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    auto read = [](const std::string& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    run.out = read(outFile);
    run.err = read(errFile);
    return run;
}

TEST(ServicesProcessTest, APortAlreadyServedIsRefusedWithOneLineAndAFailingStatus) {
    auto folder = TempFolder();
    const std::string settings = WriteSettings(folder, SandboxSettings());
    ServicesProcess first;
    ASSERT_TRUE(first.Start({settings, 60, {}})) << first.error();
    const std::string port = std::to_string(first.port());

    // A second instance on the same port must not listen there too.
    const ProgramRun second =
        RunServices(folder, {"--port", port, "--config", settings, "--exit-after", "3"}, 10);
    EXPECT_NE(second.status, 0) << second.out << second.err;
    // -1 is not 0 either, so the check above would let a killed run pass; this one demands an exit
    // of its own.
    EXPECT_NE(second.status, -1) << "it kept running: " << second.out;
    EXPECT_EQ(second.out, "") << "it reported a port it does not serve alone";
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + port), std::string::npos)
        << second.err;
    // Every request still reaches the first.
    for (int i = 0; i < 8; ++i) {
        httplib::Client client("127.0.0.1", first.port());
        auto res = client.Post("/control/reset", "", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    // Stopped, its port is free again at once.
    EXPECT_EQ(first.Stop(), 0);
    ServicesProcess again;
    // Connections closed a moment ago can keep a port busy for a while. The server has to be able
    // to take it again regardless, and to report the same number it was given.
    EXPECT_TRUE(again.Start({settings, 60, {"--port", port}})) << again.error();
    EXPECT_EQ(again.port(), std::stoi(port));
    EXPECT_EQ(again.Stop(), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tf::services
