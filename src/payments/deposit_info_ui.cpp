/*
 * Shows the chosen coin pack with its price and takes the player from a payment channel to a
 * launched order. A channel tap goes through OnCharge, which may ask first, to Launch; the card
 * channel hands over to the card panel, while PayPal books an order and sends it to the payment
 * centre or the game server, as the settings say. Replies open the payment page or start the order
 * query, and a paid answer closes the panel. Callbacks use copies of pack and order, since the
 * panel may show another pack by then.
 */
#include "payments/deposit_info_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/game_manager.h"
#include "meta/shop_requests.h"
#include "payments/coin_packs.h"
#include "payments/credit_card_ui.h"
#include "payments/order_desk.h"
#include "payments/pay_center_manager.h"
#include "payments/pay_center_messages.h"
#include "payments/payment_web_canvas.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/web_view.h"
#include "server/charge_requests.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"
#include "server/server_api_manager.h"

namespace tf {
namespace {

// Whether a game-server launch of any channel is out: every launch path is "charge/create/"
// followed by its method, whatever the method is.
bool ALaunchIsOut() {
    // Only the start of the path is compared, so one launch still out holds back the others on
    // this route. With nothing out the answer is false.
    return std::any_of(ServerApiManager::uniqueAPIs.begin(), ServerApiManager::uniqueAPIs.end(),
                       [](const std::string& path) { return path.starts_with("charge/create/"); });
}

// The address as an absolute URI: everything a URI may hold stays, the rest (spaces, line
// breaks, non-ASCII bytes) is percent-escaped.
std::string AbsoluteUri(const std::string& text) {
    // Bytes are read as unsigned so that the shifts below index kHex from 0 to 15. "Contact us"
    // becomes "Contact%20us" and a line break "%0A". The percent sign is among the kept
    // characters, so text that is already escaped is not escaped twice.
    static const char* kHex = "0123456789ABCDEF";
    static const std::string kKept = "-._~:/?#[]@!$&'()*+,;=%";
    std::string out;
    for (unsigned char c : text) {
        // The limit of 0x80 keeps bytes of multi-byte characters out even where the locale counts
        // them as letters.
        if (std::isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else if (kKept.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Puts values[0] in place of "{0}", values[1] in place of "{1}" and so on. Only the first place of
// each mark is filled; a value without a mark is dropped, and a mark without a value stays in the
// text.
std::string Fill(std::string pattern, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        if (size_t at = pattern.find(mark); at != std::string::npos)
            pattern.replace(at, mark.size(), values[i]);
    }
    return pattern;
}

}  // namespace

void DepositInfoUI::_Awake() {
    // The hook is a plain static function, so service mail works without touching this panel's
    // state.
    ShopRequests::sendServiceEmail = &DepositInfoUI::SendServiceEmail;
    GameObject* o = gameObject();
    auto find = [o](const char* path) { return o->Find(path); };
    if (GameObject* v = find("No_Main/Info/Amount/Value")) text_amount = v->GetComponent<Text>();
    if (GameObject* c = find("No_Main/Info/Pack/Coins")) text_coins = c->GetComponent<Text>();
    for (size_t k = 0; k < coinPiles.size(); ++k)
        coinPiles[k] = find(("No_Main/Info/Pack/Pile_" + std::to_string(k + 1)).c_str());
    if (GameObject* b = find("No_Main/Info/Channels/OnPaypal")) {
        // The node takes the channel key as its name only after it was found under its layout
        // name; a later search for "OnPaypal" would miss it.
        b->setName(channel_key_paypal);
        OnPaypal = b->GetComponent<Button>();
    }
    if (GameObject* b = find("No_Main/Info/Channels/OnCredit")) {
        b->setName(channel_key_credit_card);
        OnCredit = b->GetComponent<Button>();
    }
    if (GameObject* b = find("No_Main/OnClose")) closeBtn = b->GetComponent<Button>();
    if (GameObject* b = find("No_Main/Contact/Button")) contactUsBtn = b->GetComponent<Button>();
    confirmPanel = find("No_Main/Confirm");
    if (GameObject* t = find("No_Main/Confirm/Box/Text")) confirmText = t->GetComponent<Text>();
    if (GameObject* b = find("No_Main/Confirm/Box/bConfirmYes"))
        confirmYes = b->GetComponent<Button>();
    if (GameObject* b = find("No_Main/Confirm/Box/bConfirmNo"))
        confirmNo = b->GetComponent<Button>();
    if (confirmYes) confirmYes->onClick.Subscribe([this] { OnConfirmYes(); });
    if (confirmNo) confirmNo->onClick.Subscribe([this] { OnConfirmNo(); });
    if (confirmPanel) confirmPanel->SetActive(false);
    if (OnPaypal) OnPaypal->onClick.Subscribe([this] { OnCharge(channel_key_paypal); });
    if (OnCredit) OnCredit->onClick.Subscribe([this] { OnCharge(channel_key_credit_card); });
    if (closeBtn) {
        // Handlers already on the button are removed first, so one tap runs OnCloseBtn and nothing
        // else. The contact button below is treated the same way.
        closeBtn->onClick.Clear();
        closeBtn->onClick.Subscribe([this] { OnCloseBtn(); });
    }
    if (contactUsBtn) {
        contactUsBtn->onClick.Clear();
        contactUsBtn->onClick.Subscribe([this] { OnContactUsBtn(); });
    }
    // Hidden only after all nodes are found and wired; Show makes the panel visible.
    o->SetActive(false);
}

// Fills the panel from commodity, which must be set beforehand. Show also calls it directly to
// refresh an open panel, so it has to stay repeatable.
void DepositInfoUI::OnEnable() {
    // Either way to pay may lead to a page: the web view starts getting ready while the player
    // chooses, so the page opens in a normal frame.
    if (WebViewHost* web = engine().webViews()) web->Prepare();
    // A question still open would quote the price and coins of the pack shown before, so it goes
    // when the panel is filled again.
    if (confirmPanel) confirmPanel->SetActive(false);
    if (text_amount)
        text_amount->text = "$" + PriceText(commodity.amount, engine().app().decimalSeparator);
    // The player sees what the money buys: the coins credited and the pack's picture.
    const ProductData* pack = FindCoinPack(commodity.id);
    if (text_coins) text_coins->text = CoinCountText(PackCoins());
    // Pile numbers start at 1 and the array at 0, hence the k + 1 below; at most one picture is
    // on. Pack 5 gives pile 3, so only coinPiles[2] shows. An id outside the table gets the
    // single-coin picture and a count of 0.
    const int pile = pack ? CoinPileSize(*pack) : 1;
    for (size_t k = 0; k < coinPiles.size(); ++k)
        if (coinPiles[k]) coinPiles[k]->SetActive(static_cast<int>(k) + 1 == pile);
}

// The count comes from the table by pack id and not from the price: id 3 gives 2000, and an
// unknown id gives 0.
int DepositInfoUI::PackCoins() const {
    const ProductData* pack = FindCoinPack(commodity.id);
    return pack ? pack->coinCount : 0;
}

void DepositInfoUI::Show(const Commodity& pack) {
    // Stored before the panel is activated, because OnEnable reads it to fill the texts.
    commodity = pack;
    if (gameObject()->activeSelf()) OnEnable();  // refreshed while open
    gameObject()->SetActive(true);
}

std::string DepositInfoUI::PriceText(double amount, const std::string& separator) {
    // Digits past the fourth decimal are cut, and what is left is rounded up to whole cents:
    // 12.341 becomes 1234.1 cents, then 1235, and shows as 12.35. Cutting first keeps tiny
    // floating-point excess from adding a cent.
    const double v = std::ceil(std::floor(amount * 10000) / 100) / 100;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string t = buffer;
    if (const size_t dot = t.find('.'); dot != std::string::npos && separator != ".")
        t.replace(dot, 1, separator);
    // With "." as the separator, needless zeros go: "5.00" becomes "5", "12.50" becomes "12.5" and
    // "12.35" stays.
    const size_t dot = t.find('.');
    if (dot == std::string::npos) return t;
    const std::string whole = t.substr(0, dot), fraction = t.substr(dot + 1);
    if (fraction == "00") return whole;
    if (fraction.size() == 2 && fraction[1] == '0') return whole + "." + fraction.substr(0, 1);
    return t;
}

// Purchases below kConfirmFromAmount launch at once, as do all purchases when the layout has no
// confirm box. From that amount on, the channel is remembered and Launch waits for OnConfirmYes.
void DepositInfoUI::OnCharge(const std::string& channelKey) {
    if (commodity.amount < kConfirmFromAmount || !confirmPanel) return Launch(channelKey);
    // While the question is up, a tap on a channel is ignored, so the answer cannot be applied to
    // a channel other than the one first tapped.
    if (confirming()) return;
    confirmingChannel_ = channelKey;
    if (confirmText) {
        confirmText->text =
            Fill(GameManager::UiText("confirmBuy"),
                 {CoinCountText(PackCoins()),
                  "$" + PriceText(commodity.amount, engine().app().decimalSeparator)});
    }
    // The panel is made before the texts load: the answers take the player's language here.
    for (auto [button, key] : {std::pair{confirmYes, "yes"}, std::pair{confirmNo, "no"}})
        if (Text* label =
                button ? button->gameObject()->GetComponentInChildren<Text>(true) : nullptr)
            label->text = GameManager::UiText(key);
    confirmPanel->SetActive(true);
}

void DepositInfoUI::OnConfirmYes() {
    // A second tap on yes finds no open question and launches nothing.
    if (!confirming()) return;
    confirmPanel->SetActive(false);
    // The answer is for this one tap: the next tap asks again.
    const std::string channelKey = confirmingChannel_;
    confirmingChannel_.clear();
    Launch(channelKey);
}

// Forgets the channel along with the question; no order has been booked yet, so there is nothing
// to undo.
void DepositInfoUI::OnConfirmNo() {
    if (confirmPanel) confirmPanel->SetActive(false);
    confirmingChannel_.clear();
}

// PayPal books its order here, whereas the card channel books nothing until the player confirms
// the card form. An unknown key does nothing.
void DepositInfoUI::Launch(const std::string& channelKey) {
    if (channelKey == channel_key_paypal) {
        OrderDesk* desk = OrderDesk::Instance.get();
        if (!desk) return;
        const FunctionDefine* settings = FunctionDefine::Instance.get();
        // Read once: the test for a launch still out, the route written on the order and the
        // request sent must all agree. Without settings the game server is used.
        const bool payCenter = settings && settings->isPayCenter;
        // A second tap while the launch is out sends nothing, and books nothing either.
        if (payCenter ? PayCenterManager::uniqueAPIs.count("payments/paypal") > 0 : ALaunchIsOut())
            return;
        // On the book before anything is sent: a payment taken at launch is never lost.
        const Order booked =
            desk->Open(commodity.id, payCenter ? Order::kRoutePayCenter : Order::kRouteGameServer,
                       channel_key_paypal);
        DepositChargeData order;
        order.name = channel_key_paypal;
        order.app_order_id = booked.app_order_id;
        order.amount = commodity.amount;
        order.call_back_url = "http://";
        order.currency = "USD";
        order.charge_id = commodity.id;
        if (payCenter)
            LaunchPaypalCharge_PayC(order);
        else
            OnPaypalCharge_BS(order);
    } else if (channelKey == channel_key_credit_card) {
        // The card panel gets the pack before this one closes, and its close button brings this
        // panel back with the same pack.
        if (CreditCardUI* card = CreditCardUI::Instance.get()) card->Show(commodity);
        CloseUI();
    }
}

// Sends a booked PayPal order to the payment centre. The reply leads to the payment page or, if
// the step is already "complete", straight to the order query.
void DepositInfoUI::LaunchPaypalCharge_PayC(const DepositChargeData& order) {
    // commodity may change while the request is out; the page and the query must still name the
    // pack that was ordered.
    const Commodity pack = commodity;
    Ref<DepositInfoUI> self = this;
    auto request =
        std::make_shared<LaunchPaypalRequest>([self, pack, order](const std::string& text) {
            const auto reply = PayCenterResponse::ToObject<LaunchPaypalResponse>(text);
            OrderDesk* desk = OrderDesk::Instance.get();
            if (reply.IsFailed() || !reply.data) {
                HelperFuncs::ShowNotice(WhyRefused(reply), kFailedNotice);
                DebugLog::Log(std::string(DebugLog::DepositError) +
                              "LaunchPaypalCharge_PayC: status=" + std::to_string(reply.Status()) +
                              " " + reply.ErrorString() + DebugLog::End);
                // The centre's own refusal charged nothing; any other failure (a status that
                // was not a success) leaves the order to be asked after at the next start.
                if (desk && reply.error && reply.error->error_code != 0)
                    desk->book().LaunchFailed(order.app_order_id);
                // After a failure no page opens and no query starts, even if the reply carries an
                // order number.
                return;
            }
            const LaunchPaypalResponse::Data& data = *reply.data;
            DebugLog::Log("<color=purple>LaunchPaypalCharge_PayC.order_no => " + data.order_no +
                          "</color>");
            // Tested before the number goes to the book. An unexpected step is only logged: the
            // order is not marked as failed, since a payment may exist.
            if (data.step != "webview" && data.step != "complete") {
                DebugLog::LogError("paypal 充值不应该出现的步骤 payc_response.data.step = " +
                                   data.step);
                return;
            }
            // The reply must be about the order sent, and name a number no other order has.
            const bool ours = data.app_order_id.empty() || data.app_order_id == order.app_order_id;
            // The tests run from left to right, so Know is asked only when the desk exists and the
            // reply is about this order. If one fails, the order stays on the book without being
            // marked as failed.
            if (!desk || !ours || !desk->book().Know(order.app_order_id, data.order_no)) {
                HelperFuncs::ShowNotice(Notice::Failed, kFailedNotice);
                return;
            }
            // The page opens even if this panel is gone by now, while the query below needs the
            // panel as its owner.
            if (data.step == "webview") {
                PaymentWebParams params;
                params.order_no = data.order_no;
                params.order_id = order.app_order_id;
                params.url = data.url;
                params.charge_id = order.charge_id;
                params.sub_string = data.monitor.sub_string;
                params.deposite_type = channel_key_paypal;
                params.currency = order.currency;
                if (PaymentWebCanvas* page = PaymentWebCanvas::Instance.get())
                    page->Show(pack, params);
            } else if (DepositInfoUI* panel = self.get()) {
                panel->ConfirmCommit(order.app_order_id, pack);
            }
        });
    request->setWaitName("DepositInfoUI");
    request->AddParam("app_order_id", order.app_order_id);
    request->AddParam("amount", order.amount);
    request->AddParam("callback_url", order.call_back_url);
    request->AddParam("currency", order.currency);
    request->Post();
}

// Turns the centre's order number into the game's own id and the ordered pack, then queries
// through ConfirmCommit. A number that is not on the book for this route gives a warning and the
// Failed notice.
void DepositInfoUI::ConfirmCommitPaypalCharge_PayC(const std::string& orderNo) {
    OrderDesk* desk = OrderDesk::Instance.get();
    const std::optional<Order> order =
        desk ? desk->book().FindByNumber(orderNo, Order::kRoutePayCenter) : std::nullopt;
    if (!order) {
        DebugLog::LogWarning("DepositInfoUI: no order " + orderNo + " to confirm");
        HelperFuncs::ShowNotice(Notice::Failed, kFailedNotice);
        return;
    }
    ConfirmCommit(order->app_order_id, OrderDesk::PackOf(order->pack));
}

// Settles an order with a query reply that is already in hand, so no new request is sent. An
// unknown number is passed over without a notice.
void DepositInfoUI::ConfirmResultPaypalCharge_PayC(const std::string& orderNo,
                                                   const QueryOrderResponse& reply) {
    OrderDesk* desk = OrderDesk::Instance.get();
    const std::optional<Order> order =
        desk ? desk->book().FindByNumber(orderNo, Order::kRoutePayCenter) : std::nullopt;
    if (!order) return;
    // order is a copy taken before settling, so its id and pack can still be read below whatever
    // Settle does to the book.
    const SettleOutcome outcome =
        desk->Settle(order->app_order_id, OrderDesk::FromPayCenter(reply));
    if (OrderDesk::AnsweredPaid(outcome, order->app_order_id, OrderDesk::PackOf(order->pack)))
        CloseUI();
}

// Asks after the order by its own id, so it works whether or not the caller has the centre's
// number. Only a paid answer closes the panel; with any other the player can choose a channel
// again.
void DepositInfoUI::ConfirmCommit(const std::string& appOrderId, const Commodity& pack) {
    OrderDesk* desk = OrderDesk::Instance.get();
    if (!desk) return;
    Ref<DepositInfoUI> self = this;
    desk->Confirm(
        *this, appOrderId, "DepositInfoUI", std::nullopt,
        [self, appOrderId, pack](std::optional<SettleOutcome> outcome) {
            if (OrderDesk::AnsweredPaid(outcome, appOrderId, pack))
                if (DepositInfoUI* panel = self.get()) panel->CloseUI();
        },
        nullptr);
}

// A non-zero error_code is the centre's own refusal and reads as Declined; a missing error or a
// code of 0 reads as Failed. The card panel uses this too.
Notice DepositInfoUI::WhyRefused(const PayCenterResponse& reply) {
    return reply.error && reply.error->error_code != 0 ? Notice::Declined : Notice::Failed;
}

Notice DepositInfoUI::WhyRefused(const ResponsePtr& reply) {
    // A request that ended without an answer carries its transport state as a small negative
    // code.
    const bool unanswered =
        !reply || (reply->code < HttpRespCode::Succ && reply->code >= HttpRespCode::TimedOut);
    // The range includes TimedOut and ends just below Succ. A missing reply also counts as no
    // connection; codes outside the range mean that the server did answer, so the notice is
    // Failed.
    return unanswered ? Notice::NoConnection : Notice::Failed;
}

// Launches PayPal through the game server. The callback keeps no hold on the panel, so the page
// can open after the panel has closed.
void DepositInfoUI::OnPaypalCharge_BS(const DepositChargeData& order) {
    const Commodity pack = commodity;
    const std::string appOrderId = order.app_order_id;
    auto request = std::make_shared<ChargeCreateRequest>(
        order.method, order.name, commodity.id, [pack, appOrderId](const ResponsePtr& reply) {
            const auto* created = reply ? ResponseAs<ChargeCreateResponse>(*reply) : nullptr;
            OrderDesk* desk = OrderDesk::Instance.get();
            // Until the server names an order no page opens, so nothing can be paid.
            auto refused = [desk, appOrderId](Notice why) {
                HelperFuncs::ShowNotice(why, kFailedNotice);
                if (desk) desk->book().LaunchFailed(appOrderId);
            };
            if (!created || created->code != 0 || !created->data) return refused(WhyRefused(reply));
            chargeCreateResponse = std::make_shared<ChargeCreateResponse>(*created);
            const ChargeCreateResponse::Data& data = *created->data;
            // The risk answer is tested before Know, so the number of a refused order is not put
            // to the book.
            if (data.IsInRisk()) return refused(Notice::Declined);
            if (!desk || !desk->book().Know(appOrderId, data.order_id))
                return refused(Notice::Failed);
            PaymentWebParams params;
            // On this route order_no stays empty and order_id carries the server's id; on the
            // payment centre route order_no is the centre's number and order_id the game's own.
            params.order_no = "";
            params.order_id = data.order_id;
            params.url = data.url;
            params.charge_id = data.charge_id;
            params.sub_string = data.monitor.sub_string;
            params.deposite_type = channel_key_paypal;
            if (PaymentWebCanvas* page = PaymentWebCanvas::Instance.get()) page->Show(pack, params);
        });
    request->waitName = "DepositInfoUI";
    request->Post();
}

// Opens the player's mail program with a message already addressed and filled in. It needs a
// running engine but no panel; without settings the recipient is left empty.
void DepositInfoUI::SendServiceEmail() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    AppServices& app = engine->app();
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    // Filled in two steps: the device details become one block, such as "ID:42" and "Version:…" on
    // lines of their own, and that block then replaces "{0}" in SupportEmailBody.
    const std::string info = Fill("ID:{0}\nVersion:{1}\nModel:{2}\n{3}",
                                  {std::to_string(HelperFuncs::GetUserId()), app.Version(),
                                   app.DeviceModel(), app.OperatingSystem()});
    const std::string body = Fill(SupportEmailBody, {info});
    const std::string email = settings ? settings->serverEmail : "";
    // The spaces and line breaks in subject and body are not allowed in a URI, so the whole
    // address is escaped just before it is opened.
    app.OpenUrl(AbsoluteUri("mailto:" + email + "?subject=Contact us&body=" + body));
}

}  // namespace tf
