#pragma once
// The payment-centre dispatcher: sends payment-centre requests with the HTTP client, keeps at
// most one request per path in flight, shows a waiting indicator while one runs, hands the raw
// reply text to the caller (a made-up failed reply for a status that was not a success), and
// retries attempts that got no answer at all while the request has attempts left.
#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "meta/singletons.h"
#include "payments/pay_center_request.h"
#include "platform/http.h"
#include "platform/routine.h"

namespace tf {

class PayCenterManager : public InstanceMonoBase<PayCenterManager> {
  public:
    // Paths with a request in flight or waiting to retry.
    static inline std::set<std::string> uniqueAPIs;
    // The payment-centre base: the settings' payCenterUrl + "/api/v1".
    static inline std::string APIURL;
    static constexpr const char* APIVersion = "v1";

    static void Post(std::shared_ptr<PayCenterRequest> request);
    static void Get(std::shared_ptr<PayCenterRequest> request);
    // Requests in flight or waiting to retry, for the automation driver's net_idle.
    static std::size_t InFlightCount() { return uniqueAPIs.size(); }

    // Back to a dispatcher that never ran: each game session starts from one.
    static void Reset();

  protected:
    void _Awake() override;

  private:
    // True when REQUEST's path is in flight; otherwise claims the path and answers false.
    static bool IsUniqued(const PayCenterRequest& request);
    static void ShowWaittingUI(const PayCenterRequest& request);
    static void HideWaittingUI(const PayCenterRequest& request);
    using Claim = PathClaim<PayCenterRequest>;
    // A hold on REQUEST's path, which it has just claimed in uniqueAPIs.
    static std::shared_ptr<Claim> ClaimPath(std::shared_ptr<PayCenterRequest> request);
    Routine RequestRoutine(std::shared_ptr<Claim> claim);
    void OnRequestFinished(const std::shared_ptr<PayCenterRequest>& request,
                           const HttpResult& result);
    Routine DoRequest(std::shared_ptr<PayCenterRequest> request);
    // Handled (no retry) unless the request got no answer at all.
    bool DoResponse(PayCenterRequest& request, const HttpResult& result);
};

}  // namespace tf
