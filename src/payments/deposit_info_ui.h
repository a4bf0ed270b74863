#pragma once
// The deposit panel: what is being bought (the pack's coins and its picture), the price, a
// PayPal button and a card button, a close button and a contact link. PayPal runs through the
// payment centre or the game server (a setting); every order is written to the order book before
// its launch goes out, and the book's answers reach the coin shop through the settings object's two
// events.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "meta/singletons.h"
#include "payments/coin_packs.h"
#include "payments/order_book.h"
#include "payments/pay_center_response.h"
#include "platform/ui.h"
#include "server/charge_messages.h"
#include "server/helper_funcs.h"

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
    // What the pack gives: its coin count and its picture, one pile per size, the pack's own
    // shown (index 0 is the pile of one coin).
    Text* text_coins = nullptr;
    std::array<GameObject*, kLargestCoinPile> coinPiles{};
    Button* OnPaypal = nullptr;
    Button* OnCredit = nullptr;
    Button* closeBtn = nullptr;
    Button* contactUsBtn = nullptr;
    // The question a large pack asks before it is bought, with its text and two answers.
    GameObject* confirmPanel = nullptr;
    Text* confirmText = nullptr;
    Button* confirmYes = nullptr;
    Button* confirmNo = nullptr;
    // Packs from this price on ask once for the player's word before their launch.
    static constexpr double kConfirmFromAmount = 100;
    Commodity commodity;
    // The last game-server charge reply.
    static inline std::shared_ptr<ChargeCreateResponse> chargeCreateResponse;

    void OnEnable() override;

    void Show(const Commodity& pack);
    bool shown() const { return gameObject()->activeSelf(); }
    // "5", "5.5", "4.99": cents rounded up after cutting at four decimals, trailing zeros of
    // the fraction dropped; SEPARATOR is the device culture's decimal mark.
    static std::string PriceText(double amount, const std::string& separator = ".");
    // A tap on a pay button: a large pack asks first, the others go on at once.
    void OnCharge(const std::string& channelKey);
    bool confirming() const { return confirmPanel && confirmPanel->activeSelf(); }
    void OnConfirmYes();
    void OnConfirmNo();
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
    // Why a launch the payment centre answered did not go on: its own refusal (a declined
    // payment) or anything else.
    static Notice WhyRefused(const PayCenterResponse& reply);
    // Why a game-server reply did not go on: no answer came at all, or anything else.
    static Notice WhyRefused(const ResponsePtr& reply);

  protected:
    void _Awake() override;

  private:
    // The coins the pack being bought credits (0 for a pack the table does not know).
    int PackCoins() const;
    // The pay button's work once the player has agreed.
    void Launch(const std::string& channelKey);
    std::string confirmingChannel_;
    // Asks after the order APPORDERID for PACK; a paid one closes the panel.
    void ConfirmCommit(const std::string& appOrderId, const Commodity& pack);
};

}  // namespace tf
