#pragma once
// The card panel: the player types the card number, the expiry, the security code, first and
// last name and e-mail; each field filters and formats what is typed and shows a right or wrong
// notice under itself, and the confirm button works only while all six are valid. Confirming
// sends the card payment to the payment centre, whose answer leads to the payment page, the
// system browser (confirmed when the game comes back to the foreground) or straight to the
// order query. The card number and the security code leave the fields as the request is built
// and are never logged, stored or dumped; they travel only over verified TLS or to loopback.
#include <array>
#include <optional>
#include <string>

#include "meta/singletons.h"
#include "payments/notice_input_field.h"
#include "payments/pay_center_messages.h"
#include "platform/event.h"
#include "platform/ui.h"
#include "server/charge_messages.h"

namespace tf {

class CreditCardUI : public InstanceMonoBase<CreditCardUI> {
  public:
    using Commodity = ChargeMallResponse::Commodity;

    static constexpr const char* kFailedNotice = "<color=#00FFDFFF>Failed</color>";
    // Where the payment centre reports a settled card payment to the operator.
    static constexpr const char* kCallbackUrl = "https://tenfold-game.example/payments/card/notify";
    static constexpr const char* kChannel = "credit_card";
    // The node names of the six fields, in the order they are checked.
    static constexpr std::array<const char*, 6> kFieldNames{
        "InputField_Number", "InputField_Date", "InputField_CVC",
        "InputField_First",  "InputField_Last", "InputField_Email"};

    NoticeInputField if_cardnumber, if_carddate, if_cardcvc, if_firstname, if_lastname, if_email;
    GameObject* scrollRect = nullptr;
    float srcContentHeight = 0;
    Button* btn_confirm = nullptr;
    Button* closeBtn = nullptr;
    GameObject* gob_ClickCVC = nullptr;  // the full-screen catcher that closes the CVC help
    GameObject* tf_floatCVC = nullptr;   // the floating CVC help
    int checkCount = 0;
    std::string backShowUI;  // the panel to return to on close
    std::optional<LaunchCreditCardResponse> launchCreditCardPayResponse;
    static inline bool IsBrowserMode = false;
    static inline Commodity commodity;

    void Show(const Commodity& pack);
    void CloseUI();
    void ClosePanel();
    void OnCloseBtn() { ClosePanel(); }
    void OnConfirm();
    void ConfirmCommit_PayC(const std::string& orderNo);
    void ShowCVCHelp();
    void HideCVCHelp();

    bool shown() const { return gameObject()->activeSelf(); }
    bool confirmEnabled() const { return btn_confirm && btn_confirm->interactable; }
    // The fields in check order, each with whether its text may be shown outside the panel
    // (names and e-mail only, never the card number, expiry or CVC).
    std::array<const NoticeInputField*, 6> Fields() const {
        return {&if_cardnumber, &if_carddate, &if_cardcvc, &if_firstname, &if_lastname, &if_email};
    }
    static bool TextMayShow(const NoticeInputField& field) {
        return field.Mode == NIFType::EnName || field.Mode == NIFType::Email;
    }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  protected:
    void _Awake() override;

  private:
    // Counts the valid fields, showing each non-empty field's notice; an empty field's goes.
    int CheckFields();
    void ClearFields();
    int CurrentYear() const;
    void OnLaunchReply(const std::string& text, const DepositChargeData& order,
                       const Commodity& pack);
    // The order is paid: the panel closes without going back to the deposit panel.
    void PaidAndClose();
    void OnApplicationForeground();
    // Hides the CVC help and its catcher at once.
    void EndCVCHelp();

    Event<>::Token foregroundToken_ = 0;
    bool foregroundSubscribed_ = false;
};

}  // namespace tf
