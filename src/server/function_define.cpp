/*
 * Prepares the payment settings object when it awakes and passes purchase results on to listeners.
 * Waking asks for the device permissions, starts the server time from the device clock and loads
 * or creates the user id that order ids later use.
 */
#include "server/function_define.h"

#include "meta/random_center.h"
#include "platform/app_services.h"
#include "platform/key_value_store.h"
#include "server/debug_log.h"
#include "server/server_time_tool.h"

namespace tf {

void FunctionDefine::_Awake() {
    for (const std::string& permission : permissionStr)
        engine().app().RequestPermission(permission);
    const Clock& clock = engine().clock();
    // Taking the UTC offset off local time gives UTC: local 1007200000 ms at offset 7200 s becomes
    // 1000000 s.
    ServerTimeTool::Set(static_cast<double>(
        (clock.LocalUnixMillis() - static_cast<int64_t>(clock.UtcOffsetSeconds()) * 1000) / 1000));
    // The id stays the same across launches on one device.
    userId = engine().store().GetInt(kUserIdKey).value_or(0);
    // Zero means that no id is stored yet, so the range drawn from must not contain it.
    if (userId == 0) {
        userId = RandomCenter::Instance().GetIntRange(10000, 50000);
        engine().store().SetInt(kUserIdKey, userId);
        engine().store().Flush();
    }
}

void FunctionDefine::OnChargeSucc(const ChargeMallResponse::Commodity& commodity) {
    if (chargeSuccessCallBackParams1.size() > 0) chargeSuccessCallBackParams1.Raise(commodity);
}

void FunctionDefine::OnChargeFailed(const ChargeMallResponse::Commodity& commodity, int,
                                    const std::string&, bool) {
    DebugLog::Log("OnChargeFailed commondity id = " + std::to_string(commodity.id));
    if (chargeFailCallBackParams1.size() > 0) chargeFailCallBackParams1.Raise(commodity);
}

}  // namespace tf
