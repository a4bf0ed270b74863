// Reply records: the envelope, the registry, the derived values of the charging records, and
// replies that are not what they should be.
#include <gtest/gtest.h>

#include <random>

#include "server/charge_messages.h"
#include "server/sample_replies.h"
#include "server/server_time_tool.h"
#include "support/reply_mutation.h"

namespace tf {
namespace {

using testing::SampleReplies;

// ASSERT is used for the downcast because the lines after it dereference create, while the other
// checks may fail and go on. The reply carries nothing but a code, so each value read here is the
// record's own default: no data, a time of 0, no notice and an empty error text.
TEST(Response, EnvelopeWithOnlyACodeIsTheRecordOfItsPath) {
    ResponsePtr reply = ResponseParser::ToObjectEx("charge/create/", R"({"code":0})");
    auto* create = ResponseAs<ChargeCreateResponse>(*reply);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->code, 0);
    EXPECT_FALSE(create->data.has_value());
    EXPECT_EQ(create->TimeSpan(), 0);
    EXPECT_FALSE(create->HasPopupNotice());
    EXPECT_EQ(create->Error(), "");
    // No code at all counts as success.
    EXPECT_EQ(ResponseParser::ToObjectEx("kyc/token", "{}")->code, HttpRespCode::Succ);
}

// Runs each sample through the parser twice, then looks closely at the commit reply, which has the
// fullest envelope.
TEST(Response, EverySampleReplyReadsIntoItsRecordAndBack) {
    for (const auto& [api, text] : SampleReplies()) {
        SCOPED_TRACE(api);
        ResponsePtr reply = ResponseParser::ToObjectEx(api, text);
        ASSERT_NE(reply, nullptr);
        EXPECT_TRUE(reply->error.empty()) << reply->error;
        // Written back and read again, the record says the same.
        const std::string again = reply->ToJson();
        // Only the first written text and the second are compared. The sample itself is left out,
        // since the record may spell numbers, key order or absent fields in another way.
        EXPECT_EQ(ResponseParser::ToObjectEx(api, again)->ToJson(), again);
    }
    // The samples are picked by position, and index 3 is the commit reply. A new sample must go at
    // the end of the table, or the indices 1, 3, 7 and 8 used in these tests point at other
    // records.
    auto commit = ResponseParser::ToObjectEx("charge/webview/commit", SampleReplies()[3].text);
    const auto& c = *ResponseAs<ChargeWebviewCommitResponse>(*commit);
    // 4294967296 is 2^32, one more than 32 unsigned bits can hold, so this fails if user_id is
    // ever narrowed.
    EXPECT_EQ(c.data->user_id, 4294967296);
    // Cash adds money and bonus, 1.5 + 0.25 = 1.75. Diamond is the chips count, 1200.
    EXPECT_DOUBLE_EQ(c.data->balance.Cash(), 1.75);
    EXPECT_EQ(c.data->balance.Diamond(), 1200);
    // The sample has an explicit null here, which must read as an absent value and not as an error
    // or as 0.
    EXPECT_FALSE(c.data->charge_activity_id.has_value());
    ASSERT_TRUE(c.HasPopupNotice());
    EXPECT_EQ(c.popup_notice->describe, "Soon");
    EXPECT_EQ(c.notification.at(0).name, "balance");
    // The tag is free-form JSON, so the nested null has to survive unchanged.
    EXPECT_EQ(c.tag.at("any").dump(), R"([1,{"x":null}])");
    EXPECT_EQ(c.errors.size(), 2u);
}

TEST(Response, FailuresBecomeRecordsWithACode) {
    struct Case {
        const char* api;
        std::string text;
        const char* errorHas;
    };
    // The cases run from text that is no JSON, through wrong types and numbers that do not fit, to
    // deep nesting. 1e10 and 2.5 are floating point to the JSON library and fail the whole-number
    // check, while 3000000000 is an integer above 2147483647 and fails the range check instead.
    // The last case puts 70 arrays inside the free-form tag, so the depth limit has to hold there
    // too and not just for the reply as a whole.
    const Case cases[] = {
        {"charge/mall", "not json", "parse error"},
        {"charge/mall", "", "parse error"},
        {"charge/mall", "[1,2]", "type must be object"},
        {"charge/mall", R"({"code":"0"})", "type must be number"},
        {"charge/mall", R"({"code":1e10})", "not a whole number in range"},
        {"charge/mall", R"({"code":2.5})", "not a whole number in range"},
        {"charge/mall", R"({"code":3000000000})", "out of range"},
        {"charge/mall", R"({"code":1e400})", "number overflow"},
        {"charge/mall", R"({"tag":5})", "type must be object"},
        {"charge/mall", R"({"data":{"list":[{"extra_items":{"1":"x"}}]}})", "type must be number"},
        {"charge/webview/commit", R"({"data":{"user_id":1e19}})", "not a whole number in range"},
        {"kyc/info", R"({"data":{"is_artificial":1}})", "type must be boolean"},
        {"charge/mall", std::string(100000, '[') + std::string(100000, ']'), "nested deeper"},
        {"charge/mall", R"({"tag":{"a":)" + std::string(70, '[') + std::string(70, ']') + "}}",
         "nested deeper"},
    };
    for (const Case& c : cases) {
        // The trace is cut to 60 characters because one case is 200000 brackets long.
        SCOPED_TRACE(c.text.substr(0, 60));
        ResponsePtr reply = ResponseParser::ToObjectEx(c.api, c.text);
        // Still the record of the path, so a caller's downcast holds.
        EXPECT_NE(typeid(*reply), typeid(Response));
        EXPECT_EQ(reply->code, HttpRespCode::SerializeFail);
        // Only a fragment is matched, as the full message also holds details such as positions
        // that may change with the JSON library.
        EXPECT_NE(reply->error.find(c.errorHas), std::string::npos) << reply->error;
    }
}

// Without a registered record there is no type to build, so the plain base record comes back with
// an error that names the path. A null or empty error in a registered reply, by contrast, is no
// failure at all.
TEST(Response, UnregisteredPathAndNullTexts) {
    ResponsePtr reply = ResponseParser::ToObjectEx("rank/info", R"({"code":0})");
    EXPECT_EQ(typeid(*reply), typeid(Response));
    EXPECT_EQ(reply->code, HttpRespCode::SerializeFail);
    EXPECT_EQ(reply->error, "[rank/info]: error=未注册解析器");

    for (const char* text : {R"({"error":null,"time":null})", R"({"error":""})"}) {
        ResponsePtr r = ResponseParser::ToObjectEx("kyc/status", text);
        EXPECT_EQ(r->code, 0);
        EXPECT_EQ(r->Error(), "");
        EXPECT_EQ(r->TimeSpan(), 0);
    }
}

TEST(HttpRespCode, ActivityEndCodes) {
    // The false cases sit on both sides of 1140 and just below 1145, so a check written as one
    // range from 1140 to 1145 would fail.
    for (int code : {1139, 1141, 1142, 1144, 0, -1})
        EXPECT_FALSE(HttpRespCode::IsActivityEndCode(code));
    for (int code : {1140, 1145}) EXPECT_TRUE(HttpRespCode::IsActivityEndCode(code));
}

TEST(ChargeRecords, DerivedValues) {
    Commodity bare;
    EXPECT_EQ(bare.RewardCash(), 0);
    EXPECT_EQ(bare.RewardDiamond(), 0);
    EXPECT_EQ(bare.PackId(), 0);
    EXPECT_FALSE(bare.IsFirstBuy());

    auto mall = ResponseParser::ToObjectEx("charge/mall", SampleReplies()[1].text);
    // pack refers into the record that mall owns, so mall has to stay alive for the checks below.
    const Commodity& pack = ResponseAs<ChargeMallResponse>(*mall)->data->list.at(0);
    // The rewards come from the extra_items map: key "1" gives the cash 0.5 and key "2" the
    // diamonds 1200. The pack_id of 7.9 is cut to 7, not rounded to 8.
    EXPECT_DOUBLE_EQ(pack.RewardCash(), 0.5);
    EXPECT_DOUBLE_EQ(pack.RewardDiamond(), 1200);
    EXPECT_EQ(pack.PackId(), 7);
    EXPECT_EQ(pack.CardNum(), 0);
    EXPECT_TRUE(pack.IsFirstBuy());
    EXPECT_EQ(pack.UseChannelRecommend(), 1);

    struct ChannelCase {
        const char* orderId;
        const char* channel;
    };
    // The channel is what stands before the last underscore, so "paypal_us_88" gives "paypal_us"
    // and keeps its inner underscore. Without an underscore, or with nothing before it, the name
    // is empty. The first element spells out its type so that the list's type can be deduced.
    for (const ChannelCase& c :
         {ChannelCase{"paypal_us_88", "paypal_us"}, {"_88", ""}, {"", ""}, {"plain", ""}}) {
        ChargeCreateCreditResponse::Data d;
        d.order_id = c.orderId;
        EXPECT_EQ(d.ChannelName(), c.channel) << c.orderId;
    }
    // ErrorEx depends on the code: 400 hides the server's text behind "Fail", while 401 lets
    // "declined" through. With no error set it is empty.
    ChargeCreateCreditResponse::Data failed;
    EXPECT_EQ(failed.ErrorEx(), "");
    failed.error = "declined";
    failed.error_code = 400;
    EXPECT_TRUE(failed.Failed());
    EXPECT_EQ(failed.ErrorEx(), "Fail");
    failed.error_code = 401;
    EXPECT_EQ(failed.ErrorEx(), "declined");

    auto channels = ResponseParser::ToObjectEx("payment/user/channel", SampleReplies()[7].text);
    const auto list = ResponseAs<ChargeChannelPayCResponse>(*channels)->ToChargeChannels();
    ASSERT_EQ(list.size(), 2u);
    // The sample lists paypal before card, so the result follows key order and not the order of
    // the text.
    EXPECT_EQ(list[0].name, "card");
    EXPECT_TRUE(ChargeChannelPayCResponse{}.ToChargeChannels().empty());

    // tips_msg wins when it is set, and error_msg stands in while it is empty.
    QueryOrderPayCResponse::Data query;
    query.error_msg = "no";
    EXPECT_EQ(query.TipsMsg(), "no");
    query.tips_msg = "later";
    EXPECT_EQ(query.TipsMsg(), "later");
}

TEST(ChargeRecords, RiskPeriodFollowsTheServerClock) {
    // The server clock is shared by the whole process, so it is reset before and after. Otherwise
    // a time set here would leak into other tests.
    ServerTimeTool::Reset();
    ServerTimeTool::Set(1000);
    struct Case {
        const char* step;
        std::optional<int> end;
        bool except;
        bool inRisk;
    };
    // With the clock at 1000, an end of 2000 is still ahead and 500 has passed. A missing end,
    // another step or the exemption flag also means no risk period.
    const Case cases[] = {
        {"risk_control", 2000, false, true},          {"risk_control", 500, false, false},
        {"risk_control", std::nullopt, false, false}, {"webview", 2000, false, false},
        {"risk_control", 2000, true, false},
    };
    for (const Case& c : cases) {
        ChargeCreateResponse::Data create;
        create.step = c.step;
        create.risk_charge_end_time = c.end;
        CraeteOrderPayCResponse::Data order;
        order.step = c.step;
        order.risk_charge_end_time = c.end;
        order.except_risk_control = c.except;
        EXPECT_EQ(order.IsInRisk(), c.inRisk) << c.step;
        // The create record has no exemption flag, so in the last case it is in risk although the
        // order record is not.
        EXPECT_EQ(create.IsInRisk(), c.inRisk || c.except) << c.step;
    }
    ServerTimeTool::Reset();
}

TEST(ChargeRecords, ExtraParamsGainTheDeviceFactsOnce) {
    CraeteOrderPayCResponse::Data order;
    const std::string first = order.GetExtraParamJson();
    // rfind with position 0 tests for a prefix. Device values differ between machines, so mostly
    // keys and their order are checked.
    EXPECT_EQ(first.rfind(R"({"user_agent":)", 0), 0u) << first;
    EXPECT_NE(first.find(R"("platform":"Android","app_vesion":)"), std::string::npos);
    EXPECT_NE(first.find(R"("mobile_uid":0,"language":)"), std::string::npos);
    // The first call uses the parameters up, and a second call on the same record gives an empty
    // string. A caller that needs the text twice has to keep it.
    EXPECT_EQ(order.GetExtraParamJson(), "");

    auto reply = ResponseParser::ToObjectEx("payment/order", SampleReplies()[8].text);
    auto data = ResponseAs<CraeteOrderPayCResponse>(*reply)->data;
    // Parameters sent by the server stay in front, and the device facts are added after them.
    EXPECT_EQ(data->GetExtraParamJson().rfind(R"({"a":{"b":[1,2]},"user_agent")", 0), 0u);
}

// Replies damaged in every way a broken server or a hostile network could: each one comes back
// as a record with a code, and whatever reads as success writes back out and reads again.
TEST(ResponseMutation, DamagedRepliesNeverEscapeAsFailures) {
    // The seed is fixed and mt19937 gives the same numbers on each platform, so a failing reply
    // can be reproduced by running the test again.
    std::mt19937 random(20260101);
    int failed = 0, read = 0;
    const auto& seeds = SampleReplies();
    for (int i = 0; i < 4000; ++i) {
        const auto& seed = seeds[random() % seeds.size()];
        const std::string text = testing::Mutate(seed.text, random);
        ResponsePtr reply = ResponseParser::ToObjectEx(seed.api, text);
        ASSERT_NE(reply, nullptr) << text;
        // A damaged text could itself carry this code number, so the code counts as a parse
        // failure only together with an error text.
        if (reply->code == HttpRespCode::SerializeFail && !reply->error.empty()) {
            ++failed;
            continue;
        }
        ++read;
        // Only the code is compared, since the aim is that a record which was read can be written
        // and read again, whatever its damaged values are.
        ResponsePtr again = ResponseParser::ToObjectEx(seed.api, reply->ToJson());
        EXPECT_EQ(again->code, reply->code) << text;
    }
    // The loop must exercise both outcomes to mean anything.
    EXPECT_GT(failed, 1000);
    EXPECT_GT(read, 200);
}

}  // namespace
}  // namespace tf
