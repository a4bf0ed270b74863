// The game-server client's own costs per request: building and signing a charge request, and
// reading a typical reply into its record.
#include <benchmark/benchmark.h>

#include "server/charge_messages.h"
#include "server/charge_requests.h"

namespace {

void BM_BuildAndSignCharge(benchmark::State& state) {
    for (auto _ : state) {
        tf::ChargeCreateRequest request("", "paypal", 3, nullptr);
        request.needLog = 0;
        tf::HttpCall call;
        request.SetRequestFields(call);
        benchmark::DoNotOptimize(call);
    }
}
BENCHMARK(BM_BuildAndSignCharge);

void BM_ParseChargeReply(benchmark::State& state) {
    const std::string reply =
        R"({"code":0,"time":1767268800,"data":{"step":"webview","charge_id":3,"order_id":"paypal_77_1",)"
        R"("url":"http://127.0.0.1:8787/pay/page?order=77","risk_charge_end_time":null,)"
        R"("monitor":{"sub_string":["/pay/done","/pay/cancel"]}}})";
    for (auto _ : state)
        benchmark::DoNotOptimize(tf::ResponseParser::ToObjectEx("charge/create/", reply));
}
BENCHMARK(BM_ParseChargeReply);

}  // namespace

BENCHMARK_MAIN();
