#pragma once
// The panel that shows a payment page inside the game. Until the page itself is built, Show
// keeps what the opener handed over (the pack and the page's parameters) and writes its log
// line; the payer's confirmation then comes through the order query.
#include <string>
#include <vector>

#include "meta/singletons.h"
#include "server/charge_messages.h"

namespace tf {

// What the deposit and card panels hand to the page.
struct PaymentWebParams {
    std::string deposite_type;  // "paypal" or "credit_card"
    int charge_id = 0;
    std::string order_id;  // the application's order id
    std::string order_no;  // the payment centre's order number ("" on the game-server path)
    std::string channel;
    std::string url;
    std::string currency;
    std::vector<std::string> sub_string;  // end markers
    std::vector<JavaScript> javascripts;

    std::string Currency() const { return currency.empty() ? "USD" : currency; }
};

class PaymentWebCanvas : public InstanceMonoBase<PaymentWebCanvas> {
  public:
    ChargeMallResponse::Commodity commodity;
    PaymentWebParams params;
    // How often a page was asked for (tests read it).
    int showCount = 0;

    void Show(const ChargeMallResponse::Commodity& pack, const PaymentWebParams& webParams);
};

}  // namespace tf
