#include "payments/payment_web_canvas.h"

#include "server/debug_log.h"

namespace tf {

void PaymentWebCanvas::Show(const ChargeMallResponse::Commodity& pack,
                            const PaymentWebParams& webParams) {
    commodity = pack;
    params = webParams;
    ++showCount;
    DebugLog::Log(gameObject()->name() + " Show");
}

}  // namespace tf
