#pragma once
// The deposit panel: the price of the pack being bought, a PayPal button and a card button, a
// close button and a contact link. PayPal runs through the payment centre or the game server
// (a setting); the outcome reaches the coin shop through the settings object's two events. An
// order is kept pending in the store from its launch reply until its final answer, and orders
// left pending by an earlier run are asked after once at start.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "meta/singletons.h"
#include "payments/pending_orders.h"
#include "platform/ui.h"
#include "server/charge_messages.h"

namespace tf {

struct QueryOrderResponse;

class DepositInfoUI : public InstanceMonoBase<DepositInfoUI> {
  public:
    using Commodity = ChargeMallResponse::Commodity;

    static constexpr const char* channel_key_paypal = "paypal";
    static constexpr const char* channel_key_credit_card = "credit_card";
    static constexpr const char* SupportEmailBody =
        "{0}\n------------------------------\nPlease tell us how can we help you:\n";
    static constexpr const char* kFailedNotice = "<color=#00FFDFFF>Failed</color>";

    Text* text_amount = nullptr;
    Button* OnPaypal = nullptr;
    Button* OnCredit = nullptr;
    Button* closeBtn = nullptr;
    Button* contactUsBtn = nullptr;
    Commodity commodity;
    // The last game-server charge reply.
    static inline std::shared_ptr<ChargeCreateResponse> chargeCreateResponse;

    void OnEnable() override;

    void Show(const Commodity& pack);
    bool shown() const { return gameObject()->activeSelf(); }
    // "5", "5.5", "4.99": cents rounded up after cutting at four decimals, trailing zeros of
    // the fraction dropped; SEPARATOR is the device culture's decimal mark.
    static std::string PriceText(double amount, const std::string& separator = ".");
    void OnCharge(const std::string& channelKey);
    void OnPaypalCharge_BS(const DepositChargeData& order);
    void OnPaypalCharge_PayC(const DepositChargeData& order) { LaunchPaypalCharge_PayC(order); }
    void LaunchPaypalCharge_PayC(const DepositChargeData& order);
    void ConfirmCommitPaypalCharge_PayC(const std::string& orderNo);
    void ConfirmResultPaypalCharge_PayC(const std::string& orderNo,
                                        const QueryOrderResponse& reply);
    void CloseUI() { gameObject()->SetActive(false); }
    void ClosePanel() { CloseUI(); }
    void OnCloseBtn() { CloseUI(); }
    void OnContactUsBtn() { SendServiceEmail(); }
    static void SendServiceEmail();
    // The final answer on the order with KEY: it leaves the pending list, and a paid order
    // raises the success event unless an earlier answer already credited it. The card panel's
    // orders end here too.
    static void Finish(const std::string& key, const Commodity& pack, bool paid);
    // An order state after which the payment centre's answer no longer changes.
    static bool IsFinalState(int status);
    // Asks the payment centre for the state of ORDERNO, for the panel ASKER (gone, it hears
    // nothing) under the waiting indicator WAITNAME, and settles the answer.
    static void ConfirmOrder(Object& asker, const std::string& waitName, const std::string& orderNo,
                             const Commodity& pack, std::function<void()> onPaid);
    // A paid order is credited once and ONPAID runs; any other answer shows the failure notice
    // and raises the failure event, the order leaving the pending list only on a final state.
    static void SettleQueryAnswer(const std::string& orderNo, const Commodity& pack,
                                  const QueryOrderResponse& reply,
                                  const std::function<void()>& onPaid);

    // Asks once after each order an earlier run left without a final answer, crediting a paid
    // one. Only once the saved progress is read: a credit before that would be written over the
    // player's record.
    void AskAfterPendingOrders();
    // The outcome of the order with KEY, heard by the payment page: a FINAL one takes the order
    // off the pending list, and a PAID one raises the success event once.
    void SettleOrder(const std::string& key, const Commodity& pack, bool paid, bool final);

  protected:
    void _Awake() override;

  private:
    void ConfirmCommit(const std::string& orderNo, const Commodity& pack);
    void ConfirmResult(const std::string& orderNo, const Commodity& pack,
                       const QueryOrderResponse& reply);
    void AskNextPending();

    std::deque<PendingOrder> rescue_;
};

}  // namespace tf
