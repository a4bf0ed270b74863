/*
 * Runs payment-centre requests as coroutines, with the static uniqueAPIs set as the gate. Post and
 * Get claim the path and start RequestRoutine, which spends one attempt and sends; the answer goes
 * through OnRequestFinished to DoResponse, which frees the path and calls the caller back. When no
 * answer came and attempts remain, DoRequest claims the path again and starts the routine anew.
 * _Awake has to set APIURL before the first send.
 */
#include "payments/pay_center_manager.h"

#include "payments/pay_center_response.h"
#include "platform/engine.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"
#include "server/http_helper.h"
#include "server/waitting_ui.h"

namespace tf {
namespace {

// The name the warnings give the HTTP client's request.
constexpr const char* kHttpCallName = "HttpCall";

}  // namespace

void PayCenterManager::_Awake() {
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    APIURL = (settings ? settings->payCenterUrl : std::string()) + "/api/" + APIVersion;
}

void PayCenterManager::Reset() {
    uniqueAPIs.clear();
    APIURL.clear();
}

// A request whose path is busy is dropped without a callback. IsUniqued stands last in the test
// because it also claims: run before the manager check, it could leave the path taken by a request
// that is never sent.
void PayCenterManager::Post(std::shared_ptr<PayCenterRequest> request) {
    PayCenterManager* manager = Instance.get();
    if (!request || !manager || IsUniqued(*request)) return;
    manager->StartCoroutine(manager->RequestRoutine(ClaimPath(std::move(request))));
}

void PayCenterManager::Get(std::shared_ptr<PayCenterRequest> request) {
    PayCenterManager* manager = Instance.get();
    if (!request || !manager || IsUniqued(*request)) return;
    request->isGet = true;
    manager->StartCoroutine(manager->RequestRoutine(ClaimPath(std::move(request))));
}

bool PayCenterManager::IsUniqued(const PayCenterRequest& request) {
    return !uniqueAPIs.insert(request.api).second;
}

void PayCenterManager::ShowWaittingUI(const PayCenterRequest& request) {
    if (WaittingUI* ui = WaittingUI::Instance.get())
        ui->ShowForRequest(request.waitParentEx.get(), request.waitName(), request.waitParent.get(),
                           request.waitDesc);
}

void PayCenterManager::HideWaittingUI(const PayCenterRequest& request) {
    if (WaittingUI* ui = WaittingUI::Instance.get())
        ui->HideForRequest(request.waitParentEx.get(), request.waitName());
}

std::shared_ptr<PayCenterManager::Claim> PayCenterManager::ClaimPath(
    std::shared_ptr<PayCenterRequest> request) {
    return std::make_shared<Claim>(uniqueAPIs, std::move(request), &HideWaittingUI);
}

Routine PayCenterManager::RequestRoutine(std::shared_ptr<Claim> claim) {
    const std::shared_ptr<PayCenterRequest> request = claim->request();
    // Real time: the coin shop stops the game clock, and its purchases must still go out.
    if (request->delayRe > 0) co_await WaitRealSeconds(request->delayRe);
    // Counted before the send, so OnRequestFinished sees what is left: repeat 2 becomes 1 and
    // allows one retry, which brings it to 0; repeat 0 or 1 sends once.
    --request->repeat;

    HttpCall call = HTTPHelper::BuildCall(*request, APIURL + "/" + request->api,
                                          [](PayCenterRequest& r) { return r.GenPostJsonData(); });
    call.cardData = request->carriesCardData;
    Ref<PayCenterManager> self(this);
    // The callback's copy of claim keeps the request alive until the answer; if the manager is
    // gone by then, the answer is dropped.
    HTTPHelper::Send(*this, std::move(call), [self, claim](const HttpResult& result) {
        if (PayCenterManager* manager = self.get()) {
            claim->Settle();
            manager->OnRequestFinished(claim->request(), result);
        }
    });
    ShowWaittingUI(*request);
}

void PayCenterManager::OnRequestFinished(const std::shared_ptr<PayCenterRequest>& request,
                                         const HttpResult& result) {
    HideWaittingUI(*request);
    if (DoResponse(*request, result)) return;
    if (request->repeat >= 1) {
        StartCoroutine(DoRequest(request));
        return;
    }
    // The services were never reached: a player waiting on this request hears why nothing
    // happened (the start's own questions wait without an indicator and say nothing).
    if (!request->waitName().empty()) HelperFuncs::ShowNotice(Notice::NoConnection);
}

// DoResponse has just freed the path, so it is claimed again before the pause; otherwise another
// request could take it meanwhile. RequestRoutine applies delayRe again: repeatSpace 2 and delayRe
// 1 put three seconds before the retry.
Routine PayCenterManager::DoRequest(std::shared_ptr<PayCenterRequest> request) {
    ShowWaittingUI(*request);
    uniqueAPIs.insert(request->api);
    std::shared_ptr<Claim> claim = ClaimPath(request);
    if (request->repeatSpace > 0) co_await WaitRealSeconds(request->repeatSpace);
    StartCoroutine(RequestRoutine(std::move(claim)));
}

bool PayCenterManager::DoResponse(PayCenterRequest& request, const HttpResult& result) {
    const std::string& api = request.api;
    // Freed before the callback runs, so the caller may post to the same path from inside it.
    uniqueAPIs.erase(api);
    const std::string prefix = std::string("【PayCenter") + kHttpCallName + " fail " + api + "】:";

    if (result.state != HttpState::Finished) {
        DebugLog::LogWarning(prefix + HTTPHelper::ToRequestErrorString(result));
        return false;
    }
    if (HTTPHelper::IsSuccessStatus(result.status)) {
        DebugLog::Log(std::string(DebugLog::Deposit) + "【PayCenter Response " + api + "】 " +
                      DebugLog::End + result.body);
        HTTPHelper::CallBack(request, result.body);
        return true;
    }
    // The caller reads one failed reply in the centre's own form.
    PayCenterResponse failed;
    // A status such as 500 is still an answer: the caller gets this record and true is returned,
    // so no retry follows even with attempts left.
    failed.status = 0;
    failed.error = PayCenterResponse::Error{0, HTTPHelper::ToHTTPResponseErrorString(result)};
    DebugLog::LogWarning(prefix + failed.error->error_msg);
    HTTPHelper::CallBack(request, failed.ToJson());
    return true;
}

}  // namespace tf
