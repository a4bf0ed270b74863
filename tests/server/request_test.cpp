// Requests on the wire: the time stamp, the signature, the three body forms, the envelope, and
// the small shared services.
#include <gtest/gtest.h>

#include "platform/crypto.h"
#include "server/charge_requests.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"
#include "server/server_time_tool.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::TestWorld;
using testing::WorldOptions;

// Goes at the very end of each signed text, with no separator. The fixed signatures below depend
// on it and have to be worked out again if it changes.
constexpr const char* kKey = "sandbox-sign-key";
// Sixteen characters, which is a valid AES key length; the envelope test shows what a key of
// another length does.
constexpr const char* kCipherKey = "0123456789abcdef";
constexpr int kNow = 1767268800;  // 2026-01-01T12:00:00 UTC, the world's clock

class RequestTest : public ::testing::Test {
  protected:
    // The world starts no game, so the settings component is made by hand. The keys are written
    // after it has woken, so that nothing its waking does can replace them. The server time is
    // static and may still hold what an earlier test set, hence the reset here and in the
    // destructor.
    RequestTest() : world_(Options()) {
        ServerTimeTool::Reset();
        settings_ = world_.engine().CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
        world_.engine().WakePending();
        settings_->authKey = kKey;
        settings_->messageEncryptKey = kCipherKey;
    }
    ~RequestTest() override { ServerTimeTool::Reset(); }
    // Static because it is called in the initialiser list, before any member of the fixture
    // exists.
    static WorldOptions Options() {
        WorldOptions o;
        o.startGame = false;
        return o;
    }
    // Has no callback, since these requests are never posted: the tests call the steps that build
    // a request and look at the result.
    static std::shared_ptr<HttpRequest> Request(const std::string& api) {
        auto r = std::make_shared<HttpRequest>(nullptr);
        r->api = api;
        return r;
    }
    TestWorld world_;
    FunctionDefine* settings_ = nullptr;
};

TEST_F(RequestTest, SignatureOfTheWorkedExample) {
    auto r = Request("charge/create/");
    r->AddParam("name", "paypal");
    r->AddParam("charge_id", 3);
    r->AddParam("timestamp", 123);
    r->GenSignature();
    // The parameters went in as name, charge_id, timestamp and are signed in the order of their
    // keys, so the order of the AddParam calls has no effect on the signature.
    EXPECT_EQ(r->signature, std::string("charge_id=3&name=paypal&timestamp=123") + kKey);
    EXPECT_EQ(r->signatured, "a83f25dda46ca438f5669ce76315e906f72b7f25");
    // The well-known SHA-1 result for "abc". Hash gives upper-case digits, whereas the signature
    // above is in lower case.
    EXPECT_EQ(HttpRequest::Hash("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // The log names the request, never the signed text.
    EXPECT_TRUE(world_.log().Contains("【Request charge/create/】"));
    EXPECT_FALSE(world_.log().Contains(kKey));
}

TEST_F(RequestTest, ARequestWithoutParametersStillCarriesTimestampAndSignature) {
    auto r = Request("charge/mall");
    HttpCall call;
    r->SetRequestFields(call);
    // Nothing was added by the caller; building the fields puts in the timestamp first and then
    // the signature made over it.
    ASSERT_EQ(call.form.size(), 2u);
    EXPECT_EQ(call.form[0].name, "timestamp");
    EXPECT_EQ(call.form[0].value, std::to_string(kNow));
    EXPECT_EQ(call.form[1].name, "signature");
    // Holds only for this key and this clock; a change to kKey or kNow changes it.
    EXPECT_EQ(call.form[1].value, "00a10db97695e35fbdf4bf02c038e3e92ef95c5c");
    EXPECT_EQ(r->signature, "timestamp=" + std::to_string(kNow) + kKey);
}

TEST_F(RequestTest, AmpersandsAndTheFileRule) {
    struct Case {
        bool get;
        const char* key;
        const char* canonicalValue;
    };
    // Only a GET parameter whose key names a picture is escaped in the signed text.
    for (const Case& c : {Case{false, "picture_url", "a&b"},
                          {true, "picture_url", "a%26b"},
                          {true, "name", "a&b"}}) {
        auto r = Request("x");
        r->isGet = c.get;
        r->AddParam(c.key, "a&b");
        r->AddParam("timestamp", 5);
        r->GenSignature();
        EXPECT_EQ(r->signature,
                  std::string(c.key) + "=" + c.canonicalValue + "&timestamp=5" + kKey);
    }
    auto get = Request("x");
    get->AddParam("name", "a&b");
    get->AddParam("timestamp", 5);
    // In the query itself the ampersand is escaped under any of these keys, since a raw one would
    // split the value into two parameters. The signature leads, and the rest keep the order in
    // which they were added.
    const std::string query = get->GenGetParams();
    EXPECT_EQ(query, "signature=" + get->signatured + "&name=a%26b&timestamp=5");

    auto json = Request("x");
    json->AddParam("name", "a&b");
    json->AddParam("charge_id", 3);
    json->AddParam("timestamp", 5);
    const std::string body = json->GenPostJsonData();
    // Members keep the order of adding, with the signature last, and numbers are sent as strings:
    // 3 becomes "3".
    EXPECT_EQ(body, R"({"name":"a&b","charge_id":"3","timestamp":"5","signature":")" +
                        json->signatured + "\"}");

    // "file" is left out of the signed text from the second place on, but still sent.
    auto file = Request("x");
    // Takes the first place, so that "file" comes second, where the rule begins to apply.
    file->AddParam("a", 1);
    file->AddParam("file", "ignored");
    file->AddParam("timestamp", 5);
    file->AddFile(crypto::ToBytes("PNG"));
    HttpCall call;
    file->SetRequestFields(call);
    EXPECT_EQ(file->signature, std::string("a=1&timestamp=5") + kKey);
    // The five are a, the text parameter "file", timestamp, the attached file and the signature.
    // The attachment also goes by the name "file" and stands at index 3, after the parameters and
    // before the signature.
    ASSERT_EQ(call.form.size(), 5u);
    EXPECT_EQ(call.form[3].name, "file");
    EXPECT_TRUE(call.form[3].isFile);
    EXPECT_EQ(call.form[3].value, "PNG");
}

TEST_F(RequestTest, NullKeysAndValuesNeverReachTheWire) {
    auto r = Request("x");
    r->AddParam("", "v");
    // A default-made ParamValue counts as a null value, just as the empty string above counts as a
    // null key.
    r->AddParam("gone", ParamValue{});
    r->AddParam("timestamp", 5);
    HttpCall call;
    r->SetRequestFields(call);
    // What is left is the timestamp and the signature. Both bad parameters are missing from the
    // signed text as well, so it still agrees with what is sent.
    ASSERT_EQ(call.form.size(), 2u);
    EXPECT_EQ(r->signature, std::string("timestamp=5") + kKey);
    EXPECT_TRUE(
        world_.log().Contains("HttpRequest WWWForm 错误 api=x error:Key=null", LogLevel::Error));
    EXPECT_TRUE(
        world_.log().Contains("HttpRequest WWWForm 错误 api=x error:Value=null", LogLevel::Error));
}

TEST_F(RequestTest, ResendsKeepTheirTimestampUnlessAskedToRefresh) {
    for (bool refresh : {false, true}) {
        auto r = Request("x");
        r->updateTimestamp = refresh;
        r->GenPostJsonData();
        const std::string first = r->signatured;
        const int firstStamp = r->GetParamTimeStamp();
        // Moves the clock between two builds of the same request. A refreshed stamp is then 2
        // higher and changes the signature; a kept one leaves both as they were.
        world_.Step(2);
        r->GenPostJsonData();
        EXPECT_EQ(r->GetParamTimeStamp(), firstStamp + (refresh ? 2 : 0));
        EXPECT_EQ(r->signatured == first, !refresh);
        // The second build must reuse the timestamp entry; a second one would be sent and signed
        // along with the first.
        EXPECT_EQ(r->Params.size(), 1u);
    }
    auto fixed = Request("x");
    // The given stamp wins over the world's clock, which stands at kNow.
    fixed->SetNotUpdateTimestamp(42);
    EXPECT_EQ(fixed->GetParamTimeStamp(), 42);
}

TEST_F(RequestTest, TheEnvelopeOpensAgainWithTheKey) {
    auto r = Request("charge/webview/commit");
    r->UseEncrypt();
    r->AddParam("order_id", "o-1");
    const nlohmann::json envelope = nlohmann::json::parse(r->GenEncryptedBody());
    ASSERT_EQ(envelope.size(), 3u);
    EXPECT_EQ(envelope["timestamp"], kNow);
    // Base64 of zlib of the Base64 cipher text, whose first block is the enciphered IV.
    const std::string cipherText =
        HelperFuncs::ZipDecompress(envelope["encrypted"].get<std::string>());
    const auto cipher = crypto::Base64Decode(cipherText);
    ASSERT_TRUE(cipher);
    const auto plain =
        crypto::AesCbcDecrypt(crypto::ToBytes(kCipherKey), crypto::Bytes(16, 0), *cipher);
    ASSERT_TRUE(plain);
    // The leading 16 bytes are dropped below. In CBC the IV passed to the decryption affects only
    // the first block, so the body after it comes out right without knowing the IV that was used.
    ASSERT_GT(plain->size(), 16u);
    const std::string body(plain->begin() + 16, plain->end());
    // The body inside carries a signature of its own, over its own parameters, apart from that of
    // the envelope.
    EXPECT_EQ(body, R"({"order_id":"o-1","timestamp":")" + std::to_string(kNow) +
                        R"(","signature":")" + r->signatured + "\"}");
    // The outer signature covers the finished encrypted text and the timestamp, so it has to be
    // made after the encryption.
    EXPECT_EQ(r->encryptSignature, "encrypted=" + envelope["encrypted"].get<std::string>() +
                                       "&timestamp=" + std::to_string(kNow) + kKey);
    EXPECT_EQ(envelope["signature"], r->encryptSignatured);

    // A key of the wrong length gives no cipher text: the member is empty, nothing is logged
    // of the key.
    settings_->messageEncryptKey = "short";
    auto bad = Request("x");
    // Parsing still succeeds: a failed encryption leaves a well-formed envelope, not a broken one.
    const nlohmann::json empty = nlohmann::json::parse(bad->GenEncryptedBody());
    EXPECT_EQ(empty["encrypted"], "");
    EXPECT_FALSE(world_.log().Contains("short"));
}

TEST_F(RequestTest, OperationRecords) {
    // The two empty arguments must not turn into empty fields: of the caller's values only
    // order_id is sent.
    ChargeWebviewCommitRequest commit("o-9", "", "", nullptr);
    HttpCall call;
    commit.SetRequestFields(call);
    std::vector<std::string> names;
    for (const auto& f : call.form) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"order_id", "timestamp", "signature"}));
    // Five attempts, but a single report to the caller when they fail.
    EXPECT_EQ(commit.repeat, 5);
    EXPECT_TRUE(commit.CallOnceWhenError);

    ChargeCreateRequest create("", "paypal", 3, nullptr);
    EXPECT_EQ(create.api, "charge/create/");
    EXPECT_EQ(create.Name(), "ChargeCreateRequest");
    CraeteOrderPayCRequest order("paypal", 3, 1, nullptr);
    // The session is the parameter added last. Reading it as a string throws if it holds another
    // type.
    const std::string& session = std::get<std::string>(order.Params.back().value);
    EXPECT_EQ(session.size(), 32u);
    EXPECT_EQ(session.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

TEST(RequestServices, TimezoneDropsMinutes) {
    struct Case {
        int offset;
        const char* text;
    };
    // The offsets are in seconds and are cut towards zero: 19800 is 5.5 hours and gives 5, -12600
    // is -3.5 hours and gives -3, where rounding down would give -4.
    for (const Case& c : {Case{19800, "5"}, {-12600, "-3"}, {0, "0"}, {-18000, "-5"}, {28800, "8"}})
        EXPECT_EQ(HttpRequest::TimezoneText(c.offset), c.text) << c.offset;
}

TEST(RequestServices, OrderIdsAndCompressedText) {
    WorldOptions o;
    o.startGame = false;
    o.now = "2024-03-07T09:30:00";
    TestWorld world(o);
    const std::string id = HelperFuncs::GenerateOrderId(12345);
    // Month and day have no leading zero, and the long number is the world's start time in Unix
    // seconds, taken as UTC.
    const std::string prefix = "2024-3-7-1709803800-";
    ASSERT_EQ(id.rfind(prefix, 0), 0u) << id;
    const std::string rest = id.substr(prefix.size());
    // Six random digits plus the six characters of "-12345".
    ASSERT_EQ(rest.size(), 12u) << id;
    EXPECT_EQ(rest.substr(6), "-12345");
    const int random = std::stoi(rest.substr(0, 6));
    EXPECT_GE(random, 100000);
    // The upper end is exclusive, so the largest number allowed is 999998.
    EXPECT_LT(random, 999999);

    EXPECT_EQ(HelperFuncs::ZipCompress(""), "");
    EXPECT_EQ(HelperFuncs::ZipDecompress(HelperFuncs::ZipCompress("{\"code\":0}")), "{\"code\":0}");
    EXPECT_TRUE(world.log().Contains("ZipCompress compressedData.Length = "));
    // Text that cannot be unpacked, the empty one included, gives an empty string and does not
    // throw.
    for (const char* broken : {"%%%", "aGVsbG8=", ""})
        EXPECT_EQ(HelperFuncs::ZipDecompress(broken), "");
}

TEST(RequestServices, ServerTimeRoundsTiesToEven) {
    ServerTimeTool::Reset();
    // A tie goes to the even neighbour: 100.5 down to 100, but 101.5 up to 102. A value too large
    // for an int, such as 7e9, stops at 2147483647.
    for (auto [set, expected] : {std::pair{100.5, 100}, {101.5, 102}, {7e9, 2147483647}}) {
        ServerTimeTool::Set(set);
        EXPECT_EQ(ServerTimeTool::ServerTimeSpanSecondsInt32(), expected);
    }
    ServerTimeTool::Set(-5);  // ignored
    // Still the value set last, and unlimited here: only the Int32 form cuts it to the range of an
    // int.
    EXPECT_EQ(ServerTimeTool::ServerTimeSpanSeconds(), 7e9);
    // There is no fixture to clean up after this test, and the static time would otherwise carry
    // over into the next.
    ServerTimeTool::Reset();
}

}  // namespace
}  // namespace tf
