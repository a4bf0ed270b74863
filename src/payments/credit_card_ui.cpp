/*
 * Runs the card form from the first typed digit to a settled payment. Update checks the six fields
 * and the confirm button follows their count. OnConfirm books an order, sends the request and
 * empties the number and security code; the reply then opens a page, opens the browser or starts
 * the order query. The chosen pack and the browser flag are static, so the reply handler gets its
 * own copies of order and pack. The query finds orders by their number, which the order book must
 * accept first.
 */
#include "payments/credit_card_ui.h"

#include <ctime>

#include "payments/deposit_info_ui.h"
#include "payments/order_desk.h"
#include "payments/pay_center_manager.h"
#include "payments/payment_web_canvas.h"
#include "platform/animator.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/wall_clock.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"

namespace tf {
namespace {

// The confirm button greys out while it cannot be used.
constexpr Color kConfirmUsable{1, 1, 1, 1};
constexpr Color kConfirmDisabled{0.6f, 0.6f, 0.66f, 0.55f};
constexpr float kHelpGrowSeconds = 0.3f;
constexpr float kHelpShrinkSeconds = 0.2f;
// A delay on the shrinking tween, counted from the end of growth: 0.3 s growing, 2.0 s still and
// 0.2 s shrinking keep an untouched help up for about 2.5 s.
constexpr float kHelpShownSeconds = 2.0f;

}  // namespace

void CreditCardUI::_Awake() {
    // A card payment finished on its page closes this panel too.
    PaymentWebCanvas::closeCardPanel = [] {
        // Looks the panel up when the hook is called instead of holding this, so the hook does
        // nothing once there is no panel.
        if (CreditCardUI* panel = Instance.get()) panel->CloseUI();
    };
    GameObject* o = gameObject();
    scrollRect = o->Find("No_Main/ScrollView");
    GameObject* content = scrollRect ? scrollRect->Find("Viewport/Content") : nullptr;
    if (content)
        if (auto* rect = content->GetComponent<RectTransform>())
            srcContentHeight = rect->sizeDelta.y;
    auto field = [content](const char* name) { return content ? content->Find(name) : nullptr; };
    // The position in kFieldNames ties each node to its field, so a change of order in the array
    // must be matched here and in the CVC lookup below, which uses index 2 again.
    if_cardnumber.Wrap(field(kFieldNames[0]), "Card Number", NIFType::CardNumber);
    if_carddate.Wrap(field(kFieldNames[1]), "Vaild Thru", NIFType::CreditDate);
    if_cardcvc.Wrap(field(kFieldNames[2]), "CVC", NIFType::CVC);
    if_firstname.Wrap(field(kFieldNames[3]), "First Name", NIFType::EnName);
    if_lastname.Wrap(field(kFieldNames[4]), "Last Name", NIFType::EnName);
    if_email.Wrap(field(kFieldNames[5]), "Email", NIFType::Email);
    for (NoticeInputField* f :
         {&if_cardnumber, &if_carddate, &if_cardcvc, &if_firstname, &if_lastname, &if_email})
        f->InputClearNotice = false;

    if (GameObject* b = o->Find("No_Main/OnConfirm")) btn_confirm = b->GetComponent<Button>();
    if (btn_confirm) btn_confirm->onClick.Subscribe([this] { OnConfirm(); });
    if (GameObject* cvc = field(kFieldNames[2])) {
        if (GameObject* help = cvc->Find("Title/HelpBtn"))
            if (auto* b = help->GetComponent<Button>())
                b->onClick.Subscribe([this] { ShowCVCHelp(); });
        tf_floatCVC = cvc->Find("FloatCVC");
    }
    gob_ClickCVC = o->Find("ClickCVC");
    if (gob_ClickCVC)
        if (auto* b = gob_ClickCVC->GetComponent<Button>())
            b->onClick.Subscribe([this] { HideCVCHelp(); });
    if (GameObject* b = o->Find("No_Main/_OnClose_")) closeBtn = b->GetComponent<Button>();
    if (closeBtn) closeBtn->onClick.Subscribe([this] { OnCloseBtn(); });

    // This handler belongs to the app, not to the panel's visibility: it must still answer when
    // the player comes back from the browser.
    foregroundToken_ = engine().app().onForeground.Subscribe([this] { OnApplicationForeground(); });
    foregroundSubscribed_ = true;
    EndCVCHelp();
    // Hiding comes after every lookup and subscription, so the panel waits fully wired until Show
    // turns it on.
    o->SetActive(false);
}

// The foreground handler holds a bare this, so it must come off before the panel is gone. The flag
// keeps a panel whose _Awake never ran from removing a token it was never given.
void CreditCardUI::OnDestroy() {
    if (foregroundSubscribed_) engine().app().onForeground.Unsubscribe(foregroundToken_);
    foregroundSubscribed_ = false;
}

void CreditCardUI::OnEnable() {
    ClearFields();
    // The panel is made before the texts load: the titles take the player's language here.
    for (NoticeInputField* f :
         {&if_cardnumber, &if_carddate, &if_cardcvc, &if_firstname, &if_lastname, &if_email})
        f->ShowTitle();
    if (btn_confirm) btn_confirm->gameObject()->SetActive(true);
}

void CreditCardUI::OnDisable() {
    // A hidden panel holds no card data.
    ClearFields();
    // The tween stops before the help is hidden; otherwise a help still growing would go on to
    // start its shrink behind a closed panel.
    StopScaleTween(tf_floatCVC);
    EndCVCHelp();
}

void CreditCardUI::EndCVCHelp() {
    if (tf_floatCVC) tf_floatCVC->SetActive(false);
    if (gob_ClickCVC) gob_ClickCVC->SetActive(false);
}

// Empties texts and notices, then resets the count and the button as well: the next Update may
// come a frame later, and a tap before it must find the button off.
void CreditCardUI::ClearFields() {
    for (NoticeInputField* f :
         {&if_cardnumber, &if_carddate, &if_cardcvc, &if_firstname, &if_lastname, &if_email}) {
        f->setValueNoNotify("");
        f->noticePanel.Clear();
    }
    checkCount = 0;
    if (btn_confirm) btn_confirm->interactable = false;
}

// Polls the fields instead of waiting for a change event, so the button is right however a text
// changed. After a launch the number and CVC are empty, the count is at most 4, and the button
// stays off until both are typed again.
void CreditCardUI::Update() {
    checkCount = CheckFields();
    if (!btn_confirm) return;
    btn_confirm->interactable = checkCount == 6;
    if (btn_confirm->targetGraphic)
        btn_confirm->targetGraphic->color =
            btn_confirm->interactable ? kConfirmUsable : kConfirmDisabled;
}

int CreditCardUI::CheckFields() {
    const int year = CurrentYear();
    int valid = 0;
    // An empty field loses its notice and is not counted, so a fresh form shows no errors and a
    // count of 6 means that all fields are both filled and valid. Five good fields and an empty
    // e-mail give 5.
    auto check = [&valid](NoticeInputField& f, auto&& test) {
        if (f.Value().empty())
            f.noticePanel.Clear();
        else if (test(f))
            ++valid;
    };
    check(if_cardnumber, [](NoticeInputField& f) { return f.CheckCardNumber(true); });
    check(if_carddate, [year](NoticeInputField& f) { return f.CheckDateLen7(true, year); });
    check(if_cardcvc, [](NoticeInputField& f) { return f.CheckCVC(true); });
    check(if_firstname, [](NoticeInputField& f) { return f.CheckFirstName(true); });
    check(if_lastname, [](NoticeInputField& f) { return f.CheckLastName(true); });
    check(if_email, [](NoticeInputField& f) { return f.CheckEmail(true); });
    return valid;
}

// Whole seconds go through gmtime_r, because localtime_r would add the zone offset a second time.
// tm_year counts from 1900, so 126 means 2026. Without an engine the seconds are 0 and the year is
// 1970.
int CreditCardUI::CurrentYear() const {
    const std::time_t seconds =
        static_cast<std::time_t>(Engine::Current() ? engine().clock().LocalUnixMillis() / 1000 : 0);
    std::tm local{};
    gmtime_r(&seconds, &local);  // the clock already reads local time
    return local.tm_year + 1900;
}

void CreditCardUI::Show(const Commodity& pack) {
    // Drops a confirmation still awaited from an earlier browser payment: the next return to the
    // foreground then asks nothing.
    IsBrowserMode = false;
    commodity = pack;
    backShowUI = "DepositInfoUI";
    gameObject()->SetActive(true);
}

// Closes for good. The name must be cleared first, because ClosePanel reads it; the close button
// calls ClosePanel directly and so goes back to the deposit panel.
void CreditCardUI::CloseUI() {
    backShowUI = "";
    ClosePanel();
}

// Hiding comes first and wipes the fields through OnDisable. Any non-empty backShowUI leads to the
// deposit panel; the text itself is not looked up.
void CreditCardUI::ClosePanel() {
    gameObject()->SetActive(false);
    if (!backShowUI.empty())
        if (DepositInfoUI* deposit = DepositInfoUI::Instance.get()) deposit->Show(commodity);
}

// The tests run before the booking: six valid fields, an order desk, and no card launch still out.
// A tap refused by one of them therefore leaves no order on the book.
void CreditCardUI::OnConfirm() {
    // A second tap in the frame that sent the first finds the card fields empty.
    if (CheckFields() != 6) return;
    OrderDesk* desk = OrderDesk::Instance.get();
    if (!desk || PayCenterManager::uniqueAPIs.count("payments/credit_card")) return;
    // On the book before the card is sent: a charge taken at launch is never lost.
    const Order booked = desk->Open(commodity.id, Order::kRoutePayCenter, kChannel);
    DepositChargeData order;
    order.name = kChannel;
    order.app_order_id = booked.app_order_id;
    order.amount = commodity.amount;
    order.call_back_url = kCallbackUrl;
    order.currency = "USD";
    order.charge_id = commodity.id;
    // Show can replace the static commodity before the reply arrives, so the reply works with this
    // copy.
    const Commodity pack = commodity;

    // The reply may come after the panel is gone; the callback then does nothing and the order
    // stays on the book.
    Ref<CreditCardUI> self = this;
    auto request =
        std::make_shared<LaunchCreditCardRequest>([self, order, pack](const std::string& text) {
            if (CreditCardUI* panel = self.get()) panel->OnLaunchReply(text, order, pack);
        });
    request->setWaitName("CreditCardUI");
    const std::string& date = if_carddate.Value();
    const size_t slash = date.find('/');
    std::string cardNumber = if_cardnumber.ToCardNumber();
    std::string cvc = if_cardcvc.Value();
    request->AddParam("app_order_id", order.app_order_id);
    request->AddParam("amount", order.amount);
    request->AddParam("callback_url", order.call_back_url);
    request->AddParam("currency", order.currency);
    request->AddParam("country", "US");
    request->AddParam("card_number", cardNumber);
    request->AddParam("cvc", cvc);
    // The year goes out with four digits: "09/27" has 5 characters and gives "20" + "27", while
    // "09/2027" has 7 and gives "2027" unchanged. The month is "09" in both cases.
    request->AddParam("year", (date.size() == 5 ? "20" : "") + date.substr(slash + 1));
    request->AddParam("month", date.substr(0, slash));
    request->AddParam("first_name", if_firstname.Value());
    request->AddParam("last_name", if_lastname.Value());
    request->AddParam("email", if_email.Value());
    request->AddParam("white_list", "");
    // The card number and security code now live only in the request, which wipes them when it
    // ends; the player types them again for another try.
    WipeSecret(cardNumber);
    WipeSecret(cvc);
    // Only these two are emptied; the expiry, names and e-mail stay for another try. It happens
    // before Post, so a repeated tap already fails the count.
    if_cardnumber.setValueNoNotify("");
    if_cardcvc.setValueNoNotify("");
    request->Post();
}

void CreditCardUI::OnLaunchReply(const std::string& text, const DepositChargeData& order,
                                 const Commodity& pack) {
    // Kept in a member because OnApplicationForeground needs the order number long after this call
    // has returned; the reference below points into it.
    launchCreditCardPayResponse = PayCenterResponse::ToObject<LaunchCreditCardResponse>(text);
    const LaunchCreditCardResponse& reply = *launchCreditCardPayResponse;
    const std::string orderNo = reply.data ? reply.data->order_no : "";
    OrderDesk* desk = OrderDesk::Instance.get();
    if (!desk) return;
    // A reply about another order, or naming a number another order has, settles nothing here:
    // this order stays on the book and is asked after by its own id.
    const bool ours = !reply.data || reply.data->app_order_id.empty() ||
                      reply.data->app_order_id == order.app_order_id;
    // Know is asked only for a non-empty number in a reply about this order, so a foreign reply
    // never reaches the book. A reply without an app_order_id counts as ours.
    const bool named = ours && !orderNo.empty() && desk->book().Know(order.app_order_id, orderNo);
    if (reply.IsFailed() || !reply.data) {
        DebugLog::Log(std::string(DebugLog::DepositError) + "OnConfirm_PayC: status=" +
                      std::to_string(reply.Status()) + " " + reply.ErrorString() + DebugLog::End);
        // When a failed reply still names this order, the order query decides the outcome, not the
        // failed status.
        if (named) {
            ConfirmCommit_PayC(orderNo);
            return;
        }
        HelperFuncs::ShowNotice(DepositInfoUI::WhyRefused(reply), kFailedNotice);
        // The centre's own refusal (a declined card) charged nothing.
        if (orderNo.empty() && reply.error && reply.error->error_code != 0)
            desk->book().LaunchFailed(order.app_order_id);
        // Any other failure leaves the order on the book, since the charge may have gone through
        // even though the reply did not say so.
        return;
    }
    const LaunchCreditCardResponse::Data& data = *reply.data;
    DebugLog::Log("<color=purple>OnConfirm_PayC.order_no => " + data.order_no + "</color>");
    // Without an accepted number neither a page nor a browser opens and no query starts, because
    // the result could not be tied to this order.
    if (!named) {
        HelperFuncs::ShowNotice(Notice::Failed, kFailedNotice);
        return;
    }
    if (data.step == "wait_form") {
        // Forms that the payment centre defines are not offered.
        HelperFuncs::ShowNotice(Notice::Failed, kFailedNotice);
    } else if (data.step == "webview") {
        PaymentWebParams params;
        // The page gets both names of the order: order_no is the payment centre's, order_id the
        // game's own.
        params.order_no = data.order_no;
        params.order_id = order.app_order_id;
        params.url = data.url;
        params.charge_id = order.charge_id;
        params.sub_string = data.monitor.sub_string;
        // A helper deciphers to its script's Base64, which the page decodes as it opens: the
        // text goes over as it is.
        if (auto scripts = data.HelperToJavaScript()) params.javascripts = std::move(*scripts);
        params.deposite_type = kChannel;
        params.currency = order.currency;
        if (PaymentWebCanvas* page = PaymentWebCanvas::Instance.get()) page->Show(pack, params);
    } else if (data.step == "complete") {
        ConfirmCommit_PayC(data.order_no);
    } else if (data.step == "browser") {
        // The flag is raised before the browser opens, so the return to the foreground is sure to
        // find it.
        IsBrowserMode = true;
        engine().app().OpenUrl(data.url);
    }
}

void CreditCardUI::OnApplicationForeground() {
    if (!IsBrowserMode || !launchCreditCardPayResponse) return;
    // Lowered before the query, so one trip to the browser leads to one query; later switches
    // between apps do nothing.
    IsBrowserMode = false;
    const auto& data = launchCreditCardPayResponse->data;
    ConfirmCommit_PayC(data ? data->order_no : "");
}

// Turns the centre's number into the game's own order and asks after that. Within this class it
// follows a failed reply that named the order, a "complete" step, or the return from the browser.
// An empty number skips the lookup and ends in the Failed notice.
void CreditCardUI::ConfirmCommit_PayC(const std::string& orderNo) {
    OrderDesk* desk = OrderDesk::Instance.get();
    const std::optional<Order> order =
        desk && !orderNo.empty() ? desk->book().FindByNumber(orderNo, Order::kRoutePayCenter)
                                 : std::nullopt;
    if (!order) {
        DebugLog::Log("ConfirmCommit_PayC order_no = null");
        HelperFuncs::ShowNotice(Notice::Failed, kFailedNotice);
        return;
    }
    // The pack is the order's own, whatever the panel shows by now.
    const Commodity pack = OrderDesk::PackOf(order->pack);
    const std::string appOrderId = order->app_order_id;
    Ref<CreditCardUI> self = this;
    // The panel closes only when the answer is paid; with any other outcome it stays as it is, so
    // the player can try again.
    desk->Confirm(
        *this, appOrderId, "CreditCardUI", std::nullopt,
        [self, appOrderId, pack](std::optional<SettleOutcome> outcome) {
            if (OrderDesk::AnsweredPaid(outcome, appOrderId, pack))
                if (CreditCardUI* panel = self.get()) panel->PaidAndClose();
        },
        nullptr);
}

void CreditCardUI::PaidAndClose() {
    // Paid: nothing to go back to.
    backShowUI = "";
    ClosePanel();
}

void CreditCardUI::ShowCVCHelp() {
    if (!tf_floatCVC) return;
    if (gob_ClickCVC) gob_ClickCVC->SetActive(true);
    tf_floatCVC->SetActive(true);
    // A second tap on the help button starts over. Without this stop, a shrink still waiting out
    // its 2 s delay could close the fresh help early.
    StopScaleTween(tf_floatCVC);
    Ref<CreditCardUI> self = this;
    // Real time: the coin shop stops the game clock while the panel is open.
    ScaleTween* grow =
        TweenScale(tf_floatCVC, {1, 0, 1}, {1, 1, 1}, kHelpGrowSeconds, Ease::OutBack, [self] {
            // The panel may have gone while the help grew, so it is looked up again before the
            // shrink is started on its node.
            CreditCardUI* panel = self.get();
            if (!panel || !panel->tf_floatCVC) return;
            ScaleTween* shrink = TweenScale(panel->tf_floatCVC, {1, 1, 1}, {1, 0, 1},
                                            kHelpShrinkSeconds, Ease::InBack, [self] {
                                                if (CreditCardUI* p = self.get()) p->EndCVCHelp();
                                            });
            shrink->delay = kHelpShownSeconds;
            shrink->useRealTime = true;
        });
    grow->useRealTime = true;
}

void CreditCardUI::HideCVCHelp() {
    if (!tf_floatCVC) return;
    StopScaleTween(tf_floatCVC);
    Ref<CreditCardUI> self = this;
    // Shrinks from the present scale, so a tap in the middle of growth causes no jump: a help at
    // height 0.4 goes from 0.4 to 0. The catcher is hidden with the help when the shrink ends.
    const Vec3 from = tf_floatCVC->transform().localScale;
    ScaleTween* shrink = TweenScale(tf_floatCVC, from, {from.x, 0, from.z}, kHelpShrinkSeconds,
                                    Ease::InBack, [self] {
                                        if (CreditCardUI* p = self.get()) p->EndCVCHelp();
                                    });
    shrink->useRealTime = true;
}

}  // namespace tf
