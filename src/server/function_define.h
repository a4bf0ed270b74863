#pragma once
// The payment settings object: the server and payment settings (scene values, filled from the
// operator's settings file, never written in code) and the device's user id.
#include <string>
#include <vector>

#include "meta/singletons.h"
#include "platform/event.h"
#include "server/charge_messages.h"

namespace tf {

class FunctionDefine : public InstanceMonoBase<FunctionDefine> {
  public:
    // Base address of both services: the game server at + "/api", the payment centre at
    // + "/api/v1".
    std::string payCenterUrl;
    // The payment centre's application key (sent with every request) and the shared secret
    // its signatures end with (never sent, never logged).
    std::string payCenterAppKey;
    std::string payCenterAppSecret;
    // Master switch of the game-server envelope encryption, and its key text.
    bool isOpenMessageEncrypt = false;
    std::string messageEncryptKey;
    // The game-server signing key text.
    std::string authKey;
    // The build version the payment centre is told of.
    std::string buildCode;
    // PayPal through the payment centre (true) or through the game server.
    bool isPayCenter = true;
    // Where the deposit panel's contact mail goes.
    std::string serverEmail;
    // Told of a purchase that completed or failed, with the pack the shop handed over.
    Event<const ChargeMallResponse::Commodity&> chargeSuccessCallBackParams1;
    Event<const ChargeMallResponse::Commodity&> chargeFailCallBackParams1;
    int userId = 0;

    void OnChargeSucc(const ChargeMallResponse::Commodity& commodity);
    // The error code, text and call-back flag are the flow's; the shop only needs the pack.
    void OnChargeFailed(const ChargeMallResponse::Commodity& commodity, int errorCode = 0,
                        const std::string& errorText = "", bool callBack = false);

    static inline const std::vector<std::string> permissionStr = {
        "android.permission.READ_PHONE_STATE", "android.permission.ACCESS_NETWORK_STATE"};
    static constexpr const char* kUserIdKey = "Orvalinth_UserId";

  protected:
    void _Awake() override;
};

}  // namespace tf
