/*
 * Post and Get drop a request that may not go out or whose path is busy, then start a coroutine
 * that waits, builds the call and hands it to the HTTP client. The client's answer comes back
 * through OnRequestFinished, which hides the indicator, lets DoResponse judge the result and
 * starts another attempt when that returns false and attempts remain. The static set uniqueAPIs
 * ties the steps together: a path enters it before sending, leaves it in DoResponse and is put
 * back for a retry. The base address and headers are filled in _Awake, so that must run before a
 * request is sent.
 */
#include "server/server_api_manager.h"

#include "platform/app_services.h"
#include "platform/engine.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"
#include "server/http_helper.h"
#include "server/waitting_ui.h"

namespace tf {
namespace {

const std::string kDashes(64, '-');

// The code of a request that ended without an answer: minus its state, never-started as -3.
int TransportCode(HttpState state) {
    // The caller passes only states other than Finished, so a completed exchange is never turned
    // into a negative code here.
    return state == HttpState::Initial ? HttpRespCode::Initial : -static_cast<int>(state);
}

std::string JsonTextBlock(const std::string& text) {
    return "\njson text start " + kDashes + "\n" + text + "\njson text end " + kDashes;
}

void CallBack(const HttpRequest& request, const ResponsePtr& reply) {
    HTTPHelper::CallBack(request, reply);
}

}  // namespace

void ServerApiManager::_Awake() {
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    // Without settings the base is just "/api". It is worked out here and not at each send, so a
    // payCenterUrl changed later does not reach it.
    GSAPIURL = (settings ? settings->payCenterUrl : std::string()) + "/api";
    AppServices& app = engine().app();
    // Assigned as a whole rather than appended, so waking a second time does not double the
    // headers.
    headers = {{kEngineVersionHeader, "tenfold-engine/1"},
               {"AppVer", app.Version()},
               {"AppPlatform", app.PlatformName()}};
}

// These are statics and outlive the instance. A path left in uniqueAPIs would make the next
// session drop its requests to that path as duplicates.
void ServerApiManager::Reset() {
    uniqueAPIs.clear();
    GSAPIURL.clear();
    headers.clear();
}

void ServerApiManager::Post(std::shared_ptr<HttpRequest> request) {
    ServerApiManager* manager = Instance.get();
    // These checks come before IsUniqued because that call also claims the path; a request dropped
    // after claiming would leave the path blocked.
    if (!request || !request->doWithNoToken || !manager) return;
    // A duplicate is dropped silently: its callback is not called and no notice shows.
    if (IsUniqued(*request)) return;
    manager->Send(ClaimPath(std::move(request)));
}

void ServerApiManager::Get(std::shared_ptr<HttpRequest> request) {
    ServerApiManager* manager = Instance.get();
    if (!request || !request->doWithNoToken || !manager) return;
    if (IsUniqued(*request)) return;
    // Set before Send, so that the call is built from a request already marked as a GET.
    request->isGet = true;
    manager->Send(ClaimPath(std::move(request)));
}

bool ServerApiManager::IsUniqued(const HttpRequest& request) {
    // One insert both tests and claims. The first "game/start" goes in and gives false, a second
    // one finds it there and gives true. Only the path counts, so requests with different bodies
    // still collide.
    return !uniqueAPIs.insert(request.api).second;
}

void ServerApiManager::SetDefHeaders(HttpCall& call) {
    for (const auto& header : headers) call.headers.push_back(header);
}

std::string ServerApiManager::CheckUseEncryptData(HttpRequest& request) {
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    // Both the global setting and the request's own flag must be on; with no settings object the
    // body goes out as plain JSON.
    if (settings && settings->isOpenMessageEncrypt && request.isEncrypt)
        return request.GenEncryptedBody();
    return request.GenPostJsonData();
}

void ServerApiManager::ShowWaittingUI(const HttpRequest& request) {
    if (WaittingUI* ui = WaittingUI::Instance.get())
        ui->ShowForRequest(request.waitParentEx.get(), request.waitName, request.waitParent.get(),
                           request.waitDesc);
}

void ServerApiManager::HideWaittingUI(const HttpRequest& request) {
    if (WaittingUI* ui = WaittingUI::Instance.get())
        ui->HideForRequest(request.waitParentEx.get(), request.waitName);
}

std::shared_ptr<ServerApiManager::Claim> ServerApiManager::ClaimPath(
    std::shared_ptr<HttpRequest> request) {
    // The path must already be in uniqueAPIs: Post and Get put it there through IsUniqued,
    // DoRequest by a direct insert.
    return std::make_shared<Claim>(uniqueAPIs, std::move(request), &HideWaittingUI);
}

void ServerApiManager::Send(std::shared_ptr<Claim> claim) {
    StartCoroutine(RequestRoutine(std::move(claim)));
}

Routine ServerApiManager::RequestRoutine(std::shared_ptr<Claim> claim) {
    const std::shared_ptr<HttpRequest> request = claim->request();
    // Waits run on real time: a request sent from the coin shop, which stops the game clock,
    // must still go out and retry.
    if (request->delayReq > 0) co_await WaitRealSeconds(request->delayReq);
    // Counted before sending, so from here on repeat means the attempts left after this one. A
    // request with repeat 3 is sent with 2, 1 and then 0 left, three times in all.
    --request->repeat;

    HttpCall call = HTTPHelper::BuildCall(*request, GSAPIURL + "/" + request->api,
                                          [](HttpRequest& r) { return CheckUseEncryptData(r); });
    SetDefHeaders(call);
    Ref<ServerApiManager> self(this);
    // The callback holds the claim until the answer comes, but the manager only through a Ref, so
    // an answer that arrives after the manager is gone is not handled.
    HTTPHelper::Send(*this, std::move(call), [self, claim](const HttpResult& result) {
        if (ServerApiManager* manager = self.get()) manager->OnRequestFinished(*claim, result);
    });
    ShowWaittingUI(*request);
}

void ServerApiManager::OnRequestFinished(Claim& claim, const HttpResult& result) {
    claim.Settle();
    const std::shared_ptr<HttpRequest>& request = claim.request();
    // Hidden before DoResponse runs the callback, so an indicator the callback opens under the
    // same name stays up.
    HideWaittingUI(*request);
    const bool handled = DoResponse(*request, result);
    if (!handled && request->repeat >= 1 && request->doWithNoToken)
        StartCoroutine(DoRequest(request));
}

Routine ServerApiManager::DoRequest(std::shared_ptr<HttpRequest> request) {
    ShowWaittingUI(*request);
    // DoResponse has released the path, so it is taken again before the pause; otherwise a new
    // Post could slip in between attempts. Send then also waits delayReq, so repeatSpace 2 and
    // delayReq 1 put 3 seconds between attempts.
    uniqueAPIs.insert(request->api);
    std::shared_ptr<Claim> claim = ClaimPath(request);
    if (request->repeatSpace > 0) co_await WaitRealSeconds(request->repeatSpace);
    Send(std::move(claim));
}

void ServerApiManager::TellTheWaitingPlayer(const HttpRequest& request) {
    if (!request.waitName.empty()) HelperFuncs::ShowNotice(Notice::Failed);
}

bool ServerApiManager::DoResponse(HttpRequest& request, const HttpResult& result) {
    const std::string& api = request.api;
    // Released before any callback, so that a callback can send to the same path again.
    uniqueAPIs.erase(api);
    // For these paths even a transport failure counts as handled: no callback, no log, no retry.
    if (noHandleResponseAPIs.count(api)) return true;

    if (result.state != HttpState::Finished) {
        const std::string err = HTTPHelper::ToRequestErrorString(result);
        DebugLog::LogWarning("HttpCall fail: api=【" + api + "】, error=" + err);
        // With CallOnceWhenError the caller hears of a failure only at the last attempt; without
        // it, at every failed one.
        if (request.CallOnceWhenError && request.repeat > 0) return false;
        CallBack(request, std::make_shared<Response>(TransportCode(result.state), err));
        return false;
    }

    ResponsePtr reply;
    std::string text;
    if (HTTPHelper::IsSuccessStatus(result.status)) {
        text = result.body;
        // A body with a brace is taken as plain JSON, so a zip request also accepts an
        // uncompressed reply.
        if (request.zip && text.find('{') == std::string::npos)
            text = HelperFuncs::ZipDecompress(text);
        if (request.needLog >= 1)
            DebugLog::Log(std::string(DebugLog::HttpResponse) + "【Response " + api + "】" +
                          DebugLog::End + " " + JsonTextBlock(text));
        // An empty body ends up here too, whether or not the request asked for zip.
        if (text.empty())
            reply = std::make_shared<Response>(HttpRespCode::UnZipFail,
                                               "[" + api + "]: error=解压 http text 失败");
        else
            reply = ResponseParser::ToObjectEx(api, text);
        if (!reply)
            reply = std::make_shared<Response>(HttpRespCode::SerializeFailEx, "[" + api + "]");
    } else {
        reply = std::make_shared<Response>(
            HttpRespCode::HttpClientError,
            "[" + api + "]: error=" + HTTPHelper::ToHTTPResponseErrorString(result));
    }

    const int code = reply->code;
    const std::string codeText = std::to_string(code);
    // Returning true ends the request; returning false lets OnRequestFinished try again.
    switch (code) {
        case HttpRespCode::Succ:
            CallBack(request, reply);
            return true;
        case HttpRespCode::ServerError:
            DebugLog::LogWarning("服务器错误：code=" + codeText + " api=" + api + " json=" + text);
            CallBack(request, reply);
            return true;
        case HttpRespCode::SignError:
            DebugLog::LogError("签名错误：code=" + codeText + " api=" + api + " json=" + text);
            CallBack(request, reply);
            return true;
        case HttpRespCode::ReLogin:
        case HttpRespCode::Black:
        case HttpRespCode::Frozen:
        case HttpRespCode::CommonErrorCode:
            CallBack(request, reply);
            return true;
        // These end the request without calling back; a player who was waiting on it (a
        // purchase's launch) is still told that it did not go through, never left guessing.
        case HttpRespCode::WithdrawCannotBeCancelled:
        case HttpRespCode::ServerStopped:
        case HttpRespCode::LimitLogin:
        case HttpRespCode::NoAccount:
            TellTheWaitingPlayer(request);
            return true;
        case HttpRespCode::WillStopServer:
            // Of the paths that get this code, just those listed, "game/start", hear of it through
            // their callback.
            if (callbackPopupNoticeAPIs.count(api))
                CallBack(request, reply);
            else
                TellTheWaitingPlayer(request);
            return true;
        case HttpRespCode::SerializeFail:
        case HttpRespCode::UnZipFail:
        case HttpRespCode::HttpClientError:
            DebugLog::LogWarning(reply->error);
            [[fallthrough]];
        case HttpRespCode::SerializeFailEx:
            if (!(request.CallOnceWhenError && request.repeat > 0)) CallBack(request, reply);
            return false;
        // Any other code, such as 1102, is still an answer from the server, so the caller gets it
        // and nothing is retried.
        default:
            DebugLog::Log(std::string("<color=orange>") + request.Name() +
                          " Success! but srever api=" + api + " code=" + codeText +
                          " message=" + reply->message + " error=" + reply->error + DebugLog::End +
                          JsonTextBlock(text));
            CallBack(request, reply);
            return true;
    }
}

}  // namespace tf
