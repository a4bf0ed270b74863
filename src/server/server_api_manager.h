#pragma once
// The game-server dispatcher: sends requests with the HTTP client, keeps at most one request
// per API path in flight, shows a waiting indicator while one runs, turns every outcome into a
// reply record, decides by result code whether the caller hears of it, and retries failed
// attempts while the request has attempts left.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "meta/singletons.h"
#include "platform/http.h"
#include "platform/routine.h"
#include "server/http_request.h"

namespace tf {

class ServerApiManager : public InstanceMonoBase<ServerApiManager> {
  public:
    // API paths with a request in flight or waiting to retry.
    static inline std::set<std::string> uniqueAPIs;
    // The server base: the settings' payCenterUrl + "/api".
    static inline std::string GSAPIURL;
    static inline std::vector<std::pair<std::string, std::string>> headers;
    static inline const std::set<std::string> ignorePopupNoticeAPIs = {"rank/info",
                                                                       "history/match"};
    static inline const std::set<std::string> callbackPopupNoticeAPIs = {"game/start"};
    static inline const std::set<std::string> noHandleResponseAPIs = {"client/report"};
    static constexpr const char* kEngineVersionHeader = "EngineVer";

    static void Post(std::shared_ptr<HttpRequest> request);
    static void Get(std::shared_ptr<HttpRequest> request);
    // True when REQUEST's path is in flight; otherwise claims the path and answers false.
    static bool IsUniqued(const HttpRequest& request);
    static void SetDefHeaders(HttpCall& call);
    // The raw body: the signed JSON body, or its envelope when encryption is on for it.
    static std::string CheckUseEncryptData(HttpRequest& request);
    static void ShowWaittingUI(const HttpRequest& request);
    static void HideWaittingUI(const HttpRequest& request);

    // Back to a dispatcher that never ran: each game session starts from one.
    static void Reset();

  protected:
    void _Awake() override;

  private:
    using Claim = PathClaim<HttpRequest>;
    // A hold on REQUEST's path, which it has just claimed in uniqueAPIs.
    static std::shared_ptr<Claim> ClaimPath(std::shared_ptr<HttpRequest> request);
    void Send(std::shared_ptr<Claim> claim);
    Routine RequestRoutine(std::shared_ptr<Claim> claim);
    void OnRequestFinished(Claim& claim, const HttpResult& result);
    Routine DoRequest(std::shared_ptr<HttpRequest> request);
    bool DoResponse(HttpRequest& request, const HttpResult& result);
    // A request ended without a callback: the player waiting on it hears that it failed.
    static void TellTheWaitingPlayer(const HttpRequest& request);
};

}  // namespace tf
