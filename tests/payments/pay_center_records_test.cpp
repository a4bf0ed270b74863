// Payment-centre requests and replies off the wire: the signature, the body forms, the reply
// records and their derived values, the card helpers, and damaged replies.
#include <gtest/gtest.h>

#include <random>

#include "payments/order_book.h"
#include "payments/pay_center_messages.h"
#include "platform/app_services.h"
#include "platform/crypto.h"
#include "platform/headless/memory_store.h"
#include "server/function_define.h"
#include "server/server_time_tool.h"
#include "support/reply_mutation.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::TestWorld;
using testing::WorldOptions;

constexpr const char* kAppKey = "records-app-key";
// Exactly 32 characters, so that seal in the card helper test can use it directly as an AES key. A
// secret of another length would still sign requests but break that test.
constexpr const char* kSecret = "records-test-secret-32-bytes-ok!";  // also an AES-256 key

std::string B64(const std::string& text) {
    return crypto::Base64Encode(crypto::ToBytes(text));
}

// The value of the first parameter KEY, as text.
std::string ParamOf(const PayCenterRequest& r, const std::string& key) {
    // Only the first match counts, so a duplicate key goes unseen here. The timestamp test
    // therefore counts its entries itself.
    for (const PayParam& p : r.Params)
        if (p.key == key) return PayParamText(p.value);
    // A visible marker instead of an empty string, so a missing parameter can't pass for one that
    // is present but empty.
    return "<absent>";
}

class PayCenterRecordsTest : public ::testing::Test {
  protected:
    PayCenterRecordsTest() : world_(Options()) {
        // The server clock is static and outlives the fixture, so it is reset both here and in the
        // destructor. Without this, a time set in one test would carry over into the next.
        ServerTimeTool::Reset();
        settings_ = world_.engine().CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
        // The component is woken before its fields are filled, so nothing done on waking can
        // replace the values the tests rely on.
        world_.engine().WakePending();
        settings_->payCenterAppKey = kAppKey;
        settings_->payCenterAppSecret = kSecret;
        settings_->userId = 12345;
        settings_->buildCode = "107";
    }
    ~PayCenterRecordsTest() override { ServerTimeTool::Reset(); }
    // Static because the constructor calls it to initialise world_, before the rest of the fixture
    // exists.
    static WorldOptions Options() {
        WorldOptions o;
        o.startGame = false;
        return o;
    }
    // The path is set after construction and is not one of the signed pairs, so two requests with
    // equal parameters and different paths sign alike.
    static std::shared_ptr<PayCenterRequest> Request(const std::string& api) {
        auto r = std::make_shared<PayCenterRequest>(nullptr);
        r->api = api;
        return r;
    }
    TestWorld world_;
    FunctionDefine* settings_ = nullptr;
};

// Rebuilds the signed text by hand. The pairs are sorted by key, and each is Base64(key) followed
// directly by Base64(value), so nonce=N gives "bm9uY2U=" and then "Tg==". "&" joins the pairs, the
// bare secret follows a last "&", and the MD5 of it all is written in lower-case hex.
TEST_F(PayCenterRecordsTest, TheSignatureCoversEveryPairInKeyOrderAndEndsWithTheSecret) {
    auto r = Request("client/orders/query");
    // The constructor's parameters, in order, with a nonce of the right alphabet.
    ASSERT_EQ(r->Params.size(), 3u);
    EXPECT_EQ(r->Params[0].key, "nonce");
    EXPECT_EQ(r->Params[1].key, "app_key");
    EXPECT_EQ(r->Params[2].key, "app_user_id");
    const std::string nonce = ParamOf(*r, "nonce");
    ASSERT_EQ(nonce.size(), 16u);
    EXPECT_EQ(nonce.find_first_not_of(PayCenterRequest::nonceChars), std::string::npos);
    // A second request must draw its own nonce; a constant one would satisfy the length and
    // alphabet checks above.
    EXPECT_NE(nonce, ParamOf(*Request("x"), "nonce"));
    EXPECT_EQ(ParamOf(*r, "app_key"), kAppKey);
    // The user id stays a number inside the request, which lets the JSON body write it as an
    // integer rather than as text.
    EXPECT_TRUE(std::holds_alternative<int32_t>(r->Params[2].value));

    // Replaces the random nonce by index, while the constructor's order still holds, so the
    // expected text can be written out.
    r->Params[0].value = std::string("N");
    r->AddParam("order_no", "a&b");
    // This call adds the timestamp and signs, so the timestamp can be read only afterwards.
    // Reading it earlier would give "<absent>".
    const std::string query = r->GenGetParams();
    const std::string t = ParamOf(*r, "timestamp");
    // The values go in raw: "a&b" is encoded from its own three characters, while the query below
    // carries it as "a%26b". Escaping belongs to the query, not to the signature.
    const std::string signedText = B64("app_key") + B64(kAppKey) + "&" + B64("app_user_id") +
                                   B64("12345") + "&" + B64("nonce") + B64("N") + "&" +
                                   B64("order_no") + B64("a&b") + "&" + B64("timestamp") + B64(t) +
                                   "&" + kSecret;
    EXPECT_EQ(r->signature, crypto::HexLower(crypto::Md5(signedText)));
    EXPECT_EQ(r->signature.size(), 32u);
    // The query lists the sorted parameters after the signature, "&" in values as "%26".
    EXPECT_EQ(query, "signature=" + r->signature + "&app_key=" + kAppKey +
                         "&app_user_id=12345&nonce=N&order_no=a%26b&timestamp=" + t);
    // The log names the request and its signature, never the secret.
    EXPECT_TRUE(world_.log().Contains("【PayCenterRequest client/orders/query】 signatured=" +
                                      r->signature));
    // The signed text ends with the secret, so logging that text instead of its digest would fail
    // here.
    EXPECT_FALSE(world_.log().Contains(kSecret));
    EXPECT_EQ(PayCenterRequest::GetMD5x2("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// Calls SetRequestFields twice on one request, as a repeated attempt would. The clock moves from
// 1767268800 to 1767268802 in between, and as the timestamp is signed, the signature has to change
// with it.
TEST_F(PayCenterRecordsTest, EveryAttemptCarriesAFreshTimestampAndSignature) {
    ServerTimeTool::Set(1767268800);
    auto r = Request("payments/paypal");
    r->AddParam("timestamp", 5);  // a stale stamp is replaced in place, never kept
    HttpCall first;
    r->SetRequestFields(first);
    const std::string firstSignature = r->signature;
    EXPECT_EQ(ParamOf(*r, "timestamp"), "1767268800");
    world_.Step(2);
    HttpCall second;
    r->SetRequestFields(second);
    EXPECT_EQ(ParamOf(*r, "timestamp"), "1767268802");
    EXPECT_NE(r->signature, firstSignature);
    // ParamOf sees only the first timestamp, so this count is what proves that neither the
    // caller's 5 nor the first attempt's stamp is left behind.
    EXPECT_EQ(std::count_if(r->Params.begin(), r->Params.end(),
                            [](const PayParam& p) { return p.key == "timestamp"; }),
              1);
    // Form: every parameter once, the signature last.
    ASSERT_EQ(second.form.size(), 5u);
    EXPECT_EQ(second.form.back().name, "signature");
    EXPECT_EQ(second.form.back().value, r->signature);
}

TEST_F(PayCenterRecordsTest, NullKeysAndValuesNeverReachTheWireNorTheSignature) {
    auto r = Request("payments/paypal");
    // An empty key counts as null, as does the default-constructed value on the next line. Each is
    // dropped with its own log line, while the rest of the request is still sent.
    r->AddParam("", "x");
    r->AddParam("callback_url", PayParamValue{});
    HttpCall call;
    r->SetRequestFields(call);
    for (const HttpFormField& f : call.form) EXPECT_NE(f.name, "callback_url");
    EXPECT_TRUE(
        world_.log().Contains("HttpRequest WWWForm 错误 api=payments/paypal error:Key=null"));
    EXPECT_TRUE(
        world_.log().Contains("HttpRequest WWWForm 错误 api=payments/paypal error:Value=null"));
    // Signed as if they were not there, so the centre can check what it receives.
    auto plain = Request("payments/paypal");
    // Drops the constructor's own parameters, whose nonce would differ, so that only what was
    // received gets signed.
    plain->Params = {};
    // Form values are text, so app_user_id returns as "12345" instead of an int32. The equal
    // signature below shows that signing depends on a value's text and not on its type.
    for (const HttpFormField& f : call.form)
        if (f.name != "signature") plain->AddParam(f.name, f.value);
    plain->GenSignature();
    EXPECT_EQ(plain->signature, r->signature);
}

// Each number is chosen to fail if it passes through too narrow a type: 4000000000 is above the
// int32 maximum of 2147483647, -9000000000 needs 64 bits, and 18000000000000000000 fits only in an
// unsigned 64-bit integer.
TEST_F(PayCenterRecordsTest, TheJsonBodyTypesEachValueAndLeavesOutOthersButSignsThem) {
    auto r = Request("payments/credit_card");
    r->AddParam("i", int32_t{-3});
    r->AddParam("u", uint32_t{4000000000u});
    r->AddParam("l", int64_t{-9000000000});
    r->AddParam("ul", uint64_t{18000000000000000000ull});
    r->AddParam("f", 4.99f);
    r->AddParam("d", 0.1);
    r->AddParam("s", "text");
    r->AddParam("b", true);
    r->AddParam("list", OtherParamValue{"System.Collections.Generic.List"});
    const nlohmann::json body = nlohmann::json::parse(r->GenPostJsonData());
    EXPECT_TRUE(body["i"].is_number_integer());
    EXPECT_EQ(body["i"], -3);
    EXPECT_EQ(body["u"].get<uint64_t>(), 4000000000u);
    EXPECT_EQ(body["l"].get<int64_t>(), -9000000000);
    EXPECT_EQ(body["ul"].get<uint64_t>(), 18000000000000000000ull);
    // Widening 4.99f to double would print about 4.98999977, so the float has to reach the body by
    // way of its own short decimal form.
    EXPECT_EQ(body["f"].dump(), "4.99");
    EXPECT_EQ(body["d"].dump(), "0.1");
    EXPECT_EQ(body["s"], "text");
    EXPECT_EQ(body["b"], true);
    EXPECT_TRUE(body["app_user_id"].is_number_integer());
    EXPECT_TRUE(body["timestamp"].is_number_integer());
    // A value of a type without a JSON form is logged and left out, and the rest of the body is
    // still built.
    EXPECT_FALSE(body.contains("list"));
    EXPECT_TRUE(world_.log().Contains("PayCenterRequest Wrong WWWForm Field key=list"));
    EXPECT_EQ(body["signature"], r->signature);
    // The signature still covers the value the body leaves out.
    auto without = Request("payments/credit_card");
    // Copied after the body was made, so nonce and timestamp are the same and the list entry is
    // the only difference between the two signatures.
    without->Params = r->Params;
    std::erase_if(without->Params, [](const PayParam& p) { return p.key == "list"; });
    without->GenSignature();
    EXPECT_NE(without->signature, r->signature);
    // The text form of a bool is capitalised, although the JSON body holds a plain true.
    EXPECT_EQ(ParamOf(*r, "b"), "True");
}

// The device's separator decides the text of a number, and form and signature must use the same
// text. If one wrote "4,99" and the other "4.99", the centre could not reproduce the signature.
TEST_F(PayCenterRecordsTest, AnAmountOnADecimalCommaDeviceIsSentAndSignedWithTheComma) {
    world_.engine().app().decimalSeparator = ",";
    auto r = Request("payments/paypal");
    r->AddParam("amount", 4.99);
    HttpCall call;
    r->SetRequestFields(call);
    const auto amount = std::find_if(call.form.begin(), call.form.end(),
                                     [](const HttpFormField& f) { return f.name == "amount"; });
    // Fatal, because the iterator is dereferenced on the next line.
    ASSERT_NE(amount, call.form.end());
    EXPECT_EQ(amount->value, "4,99");
    auto comma = Request("payments/paypal");
    comma->Params = r->Params;
    std::erase_if(comma->Params, [](const PayParam& p) { return p.key == "amount"; });
    // The amount goes back in at the end of the list, as text. Its position doesn't matter, since
    // signing sorts by key.
    comma->AddParam("amount", "4,99");
    comma->GenSignature();
    EXPECT_EQ(comma->signature, r->signature);
}

TEST_F(PayCenterRecordsTest, OperationRecordsSetTheirPathsParametersAndAttempts) {
    struct Case {
        std::shared_ptr<PayCenterRequest> request;
        std::string api;
        int repeat;
        float repeatSpace;
        int timeout;
    };
    // The checks after the loop pick entries 2 (merchant) and 4 (order query) by index, so new
    // cases belong at the end.
    const Case cases[] = {
        {std::make_shared<LaunchPaypalRequest>(nullptr), "payments/paypal", 5, 1.0f, 30},
        {std::make_shared<LaunchCreditCardRequest>(nullptr), "payments/credit_card", 5, 1.0f, 30},
        {std::make_shared<GetMerchantRequest>("g1", nullptr), "pay/merchant", 5, 1.0f, 30},
        {std::make_shared<LaunchApplePayRequest>(nullptr), "payments/apple_pay", 5, 1.0f, 30},
        {std::make_shared<QueryOrderRequest>("PC7", nullptr), "client/orders/query", 5, 2.0f, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request->api, c.api);
        EXPECT_EQ(c.request->repeat, c.repeat) << c.api;
        EXPECT_EQ(c.request->repeatSpace, c.repeatSpace) << c.api;
        EXPECT_EQ(c.request->timeout, c.timeout) << c.api;
    }
    EXPECT_EQ(ParamOf(*cases[2].request, "group"), "g1");
    // The version is the buildCode that the fixture put into the settings.
    EXPECT_EQ(ParamOf(*cases[2].request, "version"), "107");
    EXPECT_EQ(ParamOf(*cases[4].request, "order_no"), "PC7");
    auto waiting = std::make_shared<LaunchPaypalRequest>(nullptr);
    waiting->setWaitName("DepositInfoUI");
    EXPECT_EQ(waiting->waitName(), "PayC_DepositInfoUI");
}

// Only status 1 is a success. A missing or null status reads as -1, and so does a reply with one
// value of the wrong type, even a nested one: in {"status":1,"data":{"status":"paid"}} the outer 1
// is lost too. The user sees the centre's message if there is a usable one, otherwise "Charge
// Failed"; ErrorString keeps code and message in full.
TEST(PayCenterResponses, StatusErrorsAndUnreadableReplies) {
    struct Case {
        const char* text;
        int status;
        std::string errorString;
        std::string toUser;
    };
    const Case cases[] = {
        {R"({"info":"","status":1})", 1, "", "Charge Failed"},
        {R"({"info":"ok"})", -1, "", "Charge Failed"},
        {R"({"status":null})", -1, "", "Charge Failed"},
        {R"({"status":0,"error":{"error_code":7,"error_msg":"Card declined"}})", 0,
         "error_code=7,error_msg=Card declined", "Card declined"},
        {R"({"status":0,"error":{"error_code":0,"error_msg":"Request Successfully, but server error. Status Code: 404-Not Found, Text: x"}})",
         0,
         "error_code=0,error_msg=Request Successfully, but server error. Status Code: 404-Not "
         "Found, Text: x",
         "Charge Failed"},
        {R"({"status":2,"error":{"error_code":3}})", 2, "error_code=3,error_msg=", "Charge Failed"},
        {"not json", -1, "", "Charge Failed"},
        {R"({"status":"1"})", -1, "", "Charge Failed"},
        {R"({"status":1,"data":{"status":"paid"}})", -1, "", "Charge Failed"},
        {R"({"status":1.5})", -1, "", "Charge Failed"},
        {R"([1])", -1, "", "Charge Failed"},
    };
    for (const Case& c : cases) {
        const auto r = PayCenterResponse::ToObject<QueryOrderResponse>(c.text);
        EXPECT_EQ(r.Status(), c.status) << c.text;
        EXPECT_EQ(r.IsFailed(), c.status != 1) << c.text;
        EXPECT_EQ(r.ErrorString(), c.errorString) << c.text;
        EXPECT_EQ(r.ErrorStringToUser(), c.toUser) << c.text;
    }
    const auto query = PayCenterResponse::ToObject<QueryOrderResponse>(
        R"({"status":1,"data":{"order_no":"PC1","amount":"4.99","status":3,"pay_at":"x"}})");
    ASSERT_TRUE(query.data);
    // Two different statuses: the outer 1 says that the query itself worked, the inner 3 that the
    // order is paid.
    EXPECT_EQ(query.data->status, static_cast<int>(QueryOrderState::PaySuccess));
    // Writing, reading and writing again must give the same text, so no field is lost or altered
    // on the way.
    EXPECT_EQ(PayCenterResponse::ToObject<QueryOrderResponse>(query.ToJson()).ToJson(),
              query.ToJson());
}

TEST_F(PayCenterRecordsTest, CardHelpersDecipherWithTheAppSecret) {
    const std::string iv = "0123456789abcdef";
    // Builds a helper's content the way the reader expects it: the 16-character IV as plain text,
    // "#", then the ciphertext in Base64.
    const auto seal = [&](const std::string& script, const std::string& withIv) {
        return withIv + "#" +
               crypto::Base64Encode(*crypto::AesCbcEncrypt(
                   crypto::ToBytes(kSecret), crypto::ToBytes(withIv), crypto::ToBytes(script)));
    };
    LaunchCreditCardResponse::Data data;
    // Without helpers the result is an empty optional, which differs from the empty list returned
    // when helpers exist but none can be deciphered.
    EXPECT_FALSE(data.HelperToJavaScript());
    // Five of the seven entries are each broken in one way: no address fragment, no "#", a second
    // "#", bad Base64, and an IV cut from 16 to 12 characters. The good ones stand first and last,
    // which shows that a bad entry is skipped without ending the loop.
    data.helpers = std::vector<LaunchCreditCardResponse::Helper>{
        {"/3ds", seal("document.forms[0].submit();", iv)},
        {"", seal("skipped: no address fragment", iv)},
        {"/a", "no mark at all"},
        {"/b", seal("x", iv) + "#more"},
        {"/c", iv + "#not base64!"},
        {"/d", seal("wrong iv length", iv).substr(4)},
        {"/pay", seal("pay();", "fedcba9876543210")},
    };
    const auto scripts = data.HelperToJavaScript();
    ASSERT_TRUE(scripts);
    ASSERT_EQ(scripts->size(), 2u);
    EXPECT_EQ((*scripts)[0].sub_string, "/3ds");
    EXPECT_EQ((*scripts)[0].script, "document.forms[0].submit();");
    EXPECT_EQ((*scripts)[1].sub_string, "/pay");
    EXPECT_EQ((*scripts)[1].script, "pay();");
    // Another secret (here one AES cannot use) deciphers nothing.
    EXPECT_TRUE(data.HelperToJavaScript("short")->empty());
}

// Real replies of the payment centre, damaged: each reads into a record, never a crash, and only
// text that reads whole can count as a success.
TEST(PayCenterMutation, DamagedRepliesReadAsFailuresNeverAsSuccess) {
    const std::vector<std::string> seeds = {
        R"({"info":"","status":1,"data":{"step":"webview","order_no":"PC1001","app_order_id":"2026-1-1-1767268800-123456-12345","url":"http://127.0.0.1:8787/sandbox/paycentre/PC1001","status":1,"monitor":{"sub_string":["/sandbox/paycentre/end"]}}})",
        R"({"info":"","status":1,"data":{"request_id":"r-1","order_no":"PC1001","app_order_id":"a-1","currency":"USD","amount":"4.99","fee":"0.00","net_amount":"4.99","status":3,"created_at":"2026-01-01T12:00:00Z","pay_at":"2026-01-01T12:00:05Z"}})",
        R"({"info":"","status":1,"data":{"step":"wait_form","order_no":"PC1002","app_order_id":"a-2","url":"","status":0,"monitor":{"sub_string":[]},"fields":[{"key":"card_number","type":"number","title":"Card","placeholder":"0000"}],"request_id":"r-2","helpers":[{"sub_string":"/3ds","content":"0123456789abcdef#AAAA"}]}})",
        R"({"info":"","status":0,"error":{"error_code":401,"error_msg":"signature mismatch"}})",
    };
    // A fixed seed, and mt19937 yields the same sequence on every platform, so a failing text
    // comes up again on the next run.
    std::mt19937 random(20261223);
    int failed = 0, succeeded = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = testing::Mutate(seeds[random() % seeds.size()], random);
        // Every text is read as all three record types, so many reads also meet a reply meant for
        // another record.
        const auto launch = PayCenterResponse::ToObject<LaunchPaypalResponse>(text);
        const auto query = PayCenterResponse::ToObject<QueryOrderResponse>(text);
        const auto card = PayCenterResponse::ToObject<LaunchCreditCardResponse>(text);
        if (card.data) (void)card.data->HelperToJavaScript();
        (void)launch.ErrorStringToUser();
        // Checks syntax only, and the rule runs one way: unreadable text must give -1, while text
        // that still parses may fail or succeed, for instance when the damage only changed a
        // letter inside an order number.
        const bool readable = nlohmann::json::accept(text);
        for (const PayCenterResponse* r : {static_cast<const PayCenterResponse*>(&launch),
                                           static_cast<const PayCenterResponse*>(&query),
                                           static_cast<const PayCenterResponse*>(&card)}) {
            if (!readable) {
                EXPECT_EQ(r->Status(), -1) << text;
            }
            r->IsFailed() ? ++failed : ++succeeded;
        }
    }
    // The 3000 texts give 9000 results. Both lower bounds keep the test meaningful: damage so
    // heavy that nothing succeeds, or so light that little fails, would leave one side untested.
    EXPECT_GT(failed, 3000);
    EXPECT_GT(succeeded, 300);
}

// Orders an earlier version kept join the book one by one: a pack number that does not fit
// (which once wrapped round to another pack) or is no number costs only its own entry.
TEST(OrderBookUpgrade, EarlierPendingOrdersJoinOneByOneAndAPackThatDoesNotFitIsRefused) {
    MemoryKeyValueStore store;
    store.SetString(OrderBook::kOldStoreKey, R"([
        {"order_no": "P1", "app_order_id": "a1", "pack": 2, "route": "paycenter"},
        {"order_no": "P2", "app_order_id": "a2", "pack": 4294967297, "route": "paycenter"},
        {"order_no": "P3", "app_order_id": "a3", "pack": 1e20, "route": "paycenter"},
        {"order_no": "P4", "app_order_id": "a4", "pack": "3", "route": "paycenter"},
        {"order_no": "S5", "app_order_id": "a5", "pack": 3, "route": "server"}])");
    // The constructor does the joining, so the old entry has to be in the store before this line.
    OrderBook book(store);
    std::vector<std::string> joined;
    for (const Order& o : book.orders())
        joined.push_back(o.order_no + "/" + std::to_string(o.pack));
    // The server-route order is listed under its app_order_id, a5, and not under S5; the
    // payment-centre order keeps its order_no.
    EXPECT_EQ(joined, (std::vector<std::string>{"P1/2", "a5/3"}));
    // The old key is removed once it has been read, refused entries included, so the next
    // OrderBook on this store doesn't join the same orders again.
    EXPECT_FALSE(store.HasKey(OrderBook::kOldStoreKey));
}

}  // namespace
}  // namespace tf
