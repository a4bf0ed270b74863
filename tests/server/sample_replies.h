/*
 * Holds a fixed table that pairs the path of each operation with the full JSON text of one reply
 * to it. The table is built on the first call and then handed out by reference, so the tests that
 * loop over it and those that pick one entry see the same texts. Its order matters, because tests
 * reach some entries by index; new ones belong at the end. Several values are chosen for edge
 * cases, such as a user_id of 2^32, a pack_id with a fraction and explicit nulls, so changing them
 * changes what the tests prove.
 */
#pragma once
// One reply per game-server operation, as the sandbox server answers them: the seeds of the
// reply tests and of the mutation loop.
#include <string>
#include <vector>

namespace tf::testing {

// The api text is handed to the parser as it stands, so a trailing slash as in "charge/create/" is
// part of it. The text is the whole envelope with its code, not just the data.
struct SampleReply {
    std::string api;
    std::string text;
};

// Being inline, the function can be included by several test sources and they still share one
// table. The reference stays valid until the program ends, so callers may keep references to
// single entries.
inline const std::vector<SampleReply>& SampleReplies() {
    // The raw strings use the delimiter j because the credit card reply contains go() followed by
    // a quote, and that pair would end a plain raw string early. The last entry is a refusal with
    // code 1204 and null error and data, which must still read as a well-formed record.
    static const std::vector<SampleReply> replies =
        {
            {"charge/channel",
             R"j({"code":0,"time":1767268800,"message":"ok","data":[{"name":"paypal","method":"","merchant_id":"m-1"}]})j"},
            {"charge/mall",
             R"j({"code":0,"data":{"list":[{"id":3,"type":1,"amount":4.99,"extra_items":{"1":0.5,"2":1200,"pack_id":7.9,"start_time":1767268800},"posision":2,"first_buy":1,"productId":"coins_3","extra_recommend":1}],"config":{"diamond":"coins"},"season_card_list":[]}})j"},
            {"charge/create/",
             R"j({"code":0,"time":1767268800,"data":{"step":"webview","charge_id":3,"order_id":"paypal_77_1","url":"http://127.0.0.1:8765/pay/page?order=77","risk_charge_end_time":null,"monitor":{"sub_string":["/pay/done","/pay/cancel"]}}})j"},
            {"charge/webview/commit",
             R"j({"code":0,"data":{"step":"complete","charge_id":3,"status":1,"order_id":"paypal_77_1","balance":{"money":1.5,"chips":1200,"bonus":0.25},"user_id":4294967296,"id":9,"error":"","error_handle":0,"charge_activity_id":null,"charge_amount":{"money":4.99,"chips":0,"bonus":0},"channel":"paypal","net_amount":"4.74","adjust":{"amount":4.99,"is_push":1}},"popup_notice":{"id":1,"type":2,"start_time":1,"end_time":2,"title":"Hi","describe":"Soon"},"notification":[{"name":"balance"}],"tag":{"any":[1,{"x":null}]},"errors":["a","b"]})j"},
            {"charge/create/credit_card",
             R"j({"code":0,"data":{"step":"wait_form","charge_id":4,"order_id":"card_us_88","url":"","js":"","monitor":{"sub_string":[]},"javascript":[{"sub_string":"/3ds","script":"go()"}],"fields":[{"key":"card_number","type":"number","title":"Card","placeholder":"0000"}],"user_id":12,"id":null,"error":"","error_handle":null,"error_code":null,"channel":"card"}})j"},
            {"charge/recommend/channel",
             R"j({"code":0,"data":{"channel":"card","fields":[{"key":"email","type":"text","title":"E-mail","placeholder":"you@example.com"}]}})j"},
            {"charge/form/commit",
             R"j({"code":0,"data":{"step":"complete","charge_id":4,"order_id":"card_us_88","error_code":400,"error":"declined"}})j"},
            {"payment/user/channel",
             R"j({"code":0,"data":{"white_list":["paypal"],"channel_list":{"paypal":["web"],"card":["visa","mc"]}}})j"},
            {"payment/order",
             R"j({"code":0,"data":{"app_order_id":"2026-1-1-1-123456-4242","amount":4.99,"call_back_url":"http://","currency":"USD","charge_id":3,"step":"risk_control","risk_charge_end_time":2000000000,"except_risk_control":false,"app_data":"","white_list":[],"kyc_info":{"kyc_level":"1","status":0,"need_kyc":0,"token":"","kyc_source":0,"is_artificial":false},"extra_params":{"a":{"b":[1,2]}}}})j"},
            {"payment/query",
             R"j({"code":0,"data":{"id":5,"order_no":"PC-1","app_order_id":"x","charge_id":3,"amount":4.99,"status":3,"source_name":"paypal","balance":{"money":0,"chips":0,"bonus":0},"net_amount":4.5,"recommend_charge":{"id":4,"amount":9.99},"error_code":0,"error_msg":"","tips_msg":"","kyc_info_optional":{"token":"t","kyc_level":"2"},"adjust":{"amount":0,"is_push":0}}})j"},
            {"kyc/token", R"j({"code":0,"data":{"status":1,"token":"kyc-token"}})j"},
            {"kyc/submit", R"j({"code":0,"data":{"status":1,"kyc_status":2}})j"},
            {"kyc/info",
             R"j({"code":0,"data":{"token":"t","kyc_level":"1","status":1,"need_kyc":1,"reward_bonus":5,"kyc_type":1,"kyc_source":2,"is_artificial":true}})j"},
            {"kyc/reward", R"j({"code":0,"data":{"status":1,"reward_bonus":5}})j"},
            {"kyc/status", R"j({"code":1204,"message":"no account","error":null,"data":null})j"},
        };
    return replies;
}

}  // namespace tf::testing
