/*
 * Starts PayPal charges, hands card charges to the card panel and settles orders by their final
 * answer. A charge goes to the payment centre or the game server, and its reply adds a pending
 * order before the payment page or the order query can report an outcome. Page outcomes, query
 * answers and orders left from an earlier run all end in Finish, which raises the success event
 * only if it can still take the order off the pending list. Callbacks hold their own copy of the
 * pack and a Ref to the panel when they need it, because both may have changed by the time a reply
 * comes.
 */
#include "payments/deposit_info_ui.h"

#include <cmath>
#include <cstdio>

#include "meta/shop_requests.h"
#include "payments/credit_card_ui.h"
#include "payments/pay_center_messages.h"
#include "payments/payment_web_canvas.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "server/charge_requests.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"

namespace tf {
namespace {

// The address as an absolute URI: everything a URI may hold stays, the rest (spaces, line
// breaks, non-ASCII bytes) is percent-escaped.
std::string AbsoluteUri(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    // The percent sign is in the kept set, so text that is already escaped is not escaped twice.
    // The characters ?, & and = stay too, as the mailto link built below needs them as separators.
    static const std::string kKept = "-._~:/?#[]@!$&'()*+,;=%";
    std::string out;
    // The byte is read as unsigned so that values from 0x80 up give a valid argument to isalnum
    // and a valid index into kHex. The c < 0x80 test keeps a locale from passing such bytes as
    // letters.
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else if (kKept.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            // The high four bits give the first hex digit and the low four the second: a line
            // break, 0x0A, gives 0 and 10 and becomes %0A, and a space becomes %20.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Puts values[i] in place of the first {i} in the pattern, so with two values {0} and {1} are
// filled in that order. A value whose mark is absent is dropped, and a mark without a value stays
// in the text.
std::string Fill(std::string pattern, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        if (size_t at = pattern.find(mark); at != std::string::npos)
            pattern.replace(at, mark.size(), values[i]);
    }
    return pattern;
}

// A rescued order's pack: the shop credits by the pack index alone.
ChargeMallResponse::Commodity PackOf(const PendingOrder& order) {
    // The stored order keeps only the pack's id, so id and posision both come from it and the
    // other fields, the amount included, keep their defaults. A handler of the success event must
    // not rely on them for a rescued order.
    ChargeMallResponse::Commodity c;
    c.id = order.pack;
    c.posision = order.pack;
    return c;
}

}  // namespace

// Looks up the panel's nodes and wires the buttons. A node that is not found leaves its pointer
// null, which is why each one is tested before use.
void DepositInfoUI::_Awake() {
    ShopRequests::sendServiceEmail = &DepositInfoUI::SendServiceEmail;
    GameObject* o = gameObject();
    auto find = [o](const char* path) { return o->Find(path); };
    if (GameObject* v = find("No_Main/Info/Amount/Value")) text_amount = v->GetComponent<Text>();
    if (GameObject* b = find("No_Main/Info/Channels/OnPaypal")) {
        // The button nodes are renamed to their channel keys after the lookup, so later code has
        // to look for them under the key and not under the path used here.
        b->setName(channel_key_paypal);
        OnPaypal = b->GetComponent<Button>();
    }
    if (GameObject* b = find("No_Main/Info/Channels/OnCredit")) {
        b->setName(channel_key_credit_card);
        OnCredit = b->GetComponent<Button>();
    }
    if (GameObject* b = find("No_Main/OnClose")) closeBtn = b->GetComponent<Button>();
    if (GameObject* b = find("No_Main/Contact/Button")) contactUsBtn = b->GetComponent<Button>();
    if (OnPaypal) OnPaypal->onClick.Subscribe([this] { OnCharge(channel_key_paypal); });
    if (OnCredit) OnCredit->onClick.Subscribe([this] { OnCharge(channel_key_credit_card); });
    if (closeBtn) {
        // Handlers attached earlier are removed first, so a click on this button runs this one
        // alone.
        closeBtn->onClick.Clear();
        closeBtn->onClick.Subscribe([this] { OnCloseBtn(); });
    }
    if (contactUsBtn) {
        contactUsBtn->onClick.Clear();
        contactUsBtn->onClick.Subscribe([this] { OnContactUsBtn(); });
    }
    // The panel starts hidden, and Show makes it visible once there is a pack to sell.
    o->SetActive(false);
}

// Queues the stored orders and starts the chain of questions. Calling it again while a chain is
// running would queue the same orders twice. Finish would still credit each one once, since the
// second answer finds no pending entry.
void DepositInfoUI::AskAfterPendingOrders() {
    for (PendingOrder& order : PendingOrders::Load(engine().store()))
        rescue_.push_back(std::move(order));
    AskNextPending();
}

void DepositInfoUI::OnEnable() {
    if (text_amount)
        text_amount->text = "$" + PriceText(commodity.amount, engine().app().decimalSeparator);
}

void DepositInfoUI::Show(const Commodity& pack) {
    // The pack has to be stored before the panel is refreshed or activated, because OnEnable reads
    // the price from commodity.
    commodity = pack;
    if (gameObject()->activeSelf()) OnEnable();  // refreshed while open
    gameObject()->SetActive(true);
}

std::string DepositInfoUI::PriceText(double amount, const std::string& separator) {
    // Whole ten-thousandths are taken first, then any rest of a cent is rounded up. 4.99005 gives
    // 49900, then 499 cents and 4.99, so digits past the fourth decimal cannot add a cent, while
    // 4.991 gives 499.1, then 500 cents and 5.00.
    const double v = std::ceil(std::floor(amount * 10000) / 100) / 100;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string t = buffer;
    if (const size_t dot = t.find('.'); dot != std::string::npos && separator != ".")
        t.replace(dot, 1, separator);
    const size_t dot = t.find('.');
    if (dot == std::string::npos) return t;
    const std::string whole = t.substr(0, dot), fraction = t.substr(dot + 1);
    // With a point as the mark, 5.00 is cut to 5 and 5.50 to 5.5, while 4.99 passes through
    // unchanged.
    if (fraction == "00") return whole;
    if (fraction.size() == 2 && fraction[1] == '0') return whole + "." + fraction.substr(0, 1);
    return t;
}

// Dispatches on the channel key, and an unknown key does nothing. PayPal goes through the payment
// centre only when the settings object exists and says so; without settings the game server route
// is taken.
void DepositInfoUI::OnCharge(const std::string& channelKey) {
    if (channelKey == channel_key_paypal) {
        DepositChargeData order;
        order.name = channel_key_paypal;
        order.app_order_id = HelperFuncs::GenerateOrderId(HelperFuncs::GetUserId());
        order.amount = commodity.amount;
        order.call_back_url = "http://";
        order.currency = "USD";
        order.charge_id = commodity.id;
        const FunctionDefine* settings = FunctionDefine::Instance.get();
        if (settings && settings->isPayCenter)
            LaunchPaypalCharge_PayC(order);
        else
            OnPaypalCharge_BS(order);
    } else if (channelKey == channel_key_credit_card) {
        // The card panel is given the pack before this panel hides, and from then on it runs the
        // purchase itself.
        if (CreditCardUI* card = CreditCardUI::Instance.get()) card->Show(commodity);
        CloseUI();
    }
}

void DepositInfoUI::LaunchPaypalCharge_PayC(const DepositChargeData& order) {
    // The pack is copied now because Show can replace commodity while the request is under way,
    // and the reply has to settle the pack that was actually ordered.
    const Commodity pack = commodity;
    Ref<DepositInfoUI> self = this;
    auto request =
        std::make_shared<LaunchPaypalRequest>([self, pack, order](const std::string& text) {
            const auto reply = PayCenterResponse::ToObject<LaunchPaypalResponse>(text);
            if (reply.IsFailed() || !reply.data) {
                HelperFuncs::ShowNotification(kFailedNotice);
                DebugLog::Log(std::string(DebugLog::DepositError) +
                              "LaunchPaypalCharge_PayC: status=" + std::to_string(reply.Status()) +
                              " " + reply.ErrorString() + DebugLog::End);
                return;
            }
            const LaunchPaypalResponse::Data& data = *reply.data;
            DebugLog::Log("<color=purple>LaunchPaypalCharge_PayC.order_no => " + data.order_no +
                          "</color>");
            // The step is checked before anything is recorded, so a reply with an unexpected step
            // leaves no pending order behind.
            if (data.step != "webview" && data.step != "complete") {
                DebugLog::LogError("paypal 充值不应该出现的步骤 payc_response.data.step = " +
                                   data.step);
                return;
            }
            // This must come before the page opens or the order is confirmed: Finish credits only
            // an order it finds in the list, so a paid order missing from it would raise no
            // success event. The pack id is stored with it so that a later run can still credit
            // the right pack.
            if (Engine* engine = Engine::Current(); engine && !data.order_no.empty())
                PendingOrders::Add(engine->store(), {data.order_no, order.app_order_id, pack.id,
                                                     PendingOrder::kRoutePayCenter});
            // A webview step sends the player to the payment page, which works without this panel.
            // A complete step needs no page, so the order is queried at once, provided the panel
            // still exists.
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
                panel->ConfirmCommit(data.order_no, pack);
            }
        });
    request->setWaitName("DepositInfoUI");
    request->AddParam("app_order_id", order.app_order_id);
    request->AddParam("amount", order.amount);
    request->AddParam("callback_url", order.call_back_url);
    request->AddParam("currency", order.currency);
    request->Post();
}

// This and the next method settle against the pack currently in the panel, while ConfirmCommit and
// ConfirmResult take the pack from the caller. A late reply should use the latter with its own
// copy.
void DepositInfoUI::ConfirmCommitPaypalCharge_PayC(const std::string& orderNo) {
    ConfirmCommit(orderNo, commodity);
}

void DepositInfoUI::ConfirmResultPaypalCharge_PayC(const std::string& orderNo,
                                                   const QueryOrderResponse& reply) {
    ConfirmResult(orderNo, commodity, reply);
}

void DepositInfoUI::ConfirmCommit(const std::string& orderNo, const Commodity& pack) {
    Ref<DepositInfoUI> self = this;
    // The panel closes only when the order proves paid; after any other answer it stays as it is,
    // so the player can try again.
    ConfirmOrder(*this, "DepositInfoUI", orderNo, pack, [self] {
        if (DepositInfoUI* panel = self.get()) panel->CloseUI();
    });
}

void DepositInfoUI::ConfirmResult(const std::string& orderNo, const Commodity& pack,
                                  const QueryOrderResponse& reply) {
    Ref<DepositInfoUI> self = this;
    SettleQueryAnswer(orderNo, pack, reply, [self] {
        if (DepositInfoUI* panel = self.get()) panel->CloseUI();
    });
}

void DepositInfoUI::ConfirmOrder(Object& asker, const std::string& waitName,
                                 const std::string& orderNo, const Commodity& pack,
                                 std::function<void()> onPaid) {
    auto request = std::make_shared<QueryOrderRequest>(
        orderNo, [pack, orderNo, onPaid](const std::string& text) {
            const auto reply = PayCenterResponse::ToObject<QueryOrderResponse>(text);
            // A failed or empty reply says nothing about the order itself, so the failure is
            // reported but the order stays in the pending list and can be asked after at a later
            // start. onPaid does not run.
            if (reply.IsFailed() || !reply.data) {
                HelperFuncs::ShowNotification(kFailedNotice);
                if (FunctionDefine* define = FunctionDefine::Instance.get())
                    define->OnChargeFailed(pack);
                return;
            }
            SettleQueryAnswer(orderNo, pack, reply, onPaid);
        });
    request->SetOwner(asker);
    request->setWaitName(waitName);
    request->Get();
}

void DepositInfoUI::SettleQueryAnswer(const std::string& orderNo, const Commodity& pack,
                                      const QueryOrderResponse& reply,
                                      const std::function<void()>& onPaid) {
    // A reply without data is given -1 as its status, which also shows up in the log line below.
    const int status = reply.data ? reply.data->status : -1;
    if (status == static_cast<int>(QueryOrderState::PaySuccess)) {
        // The order is finished before onPaid runs, so the credit is done by the time the panel
        // closes. onPaid runs even if an earlier answer had already credited the order.
        Finish(orderNo, pack, true);
        if (onPaid) onPaid();
        return;
    }
    DebugLog::Log(std::string(DebugLog::DepositError) +
                  "ConfirmResult: status=" + std::to_string(status) +
                  " error_code=" + (reply.error ? std::to_string(reply.error->error_code) : "") +
                  " tips_msg=" + (reply.error ? reply.error->error_msg : "") + DebugLog::End);
    HelperFuncs::ShowNotification(kFailedNotice);
    // An order still being paid stays pending; its answer is asked for at the next start.
    if (IsFinalState(status)) Finish(orderNo, pack, false);
    if (FunctionDefine* define = FunctionDefine::Instance.get()) define->OnChargeFailed(pack);
}

// Decides whether an order may leave the pending list. PaySuccess is the one state here that
// callers turn into a credit; the other four remove the order without one. Any state not named
// here counts as open and leaves the order pending.
bool DepositInfoUI::IsFinalState(int status) {
    return status == static_cast<int>(QueryOrderState::PaySuccess) ||
           status == static_cast<int>(QueryOrderState::PayFailed) ||
           status == static_cast<int>(QueryOrderState::PayCancel) ||
           status == static_cast<int>(QueryOrderState::PayBacking) ||
           status == static_cast<int>(QueryOrderState::PayBacked);
}

void DepositInfoUI::SettleOrder(const std::string& key, const Commodity& pack, bool paid,
                                bool final) {
    KeyValueStore& store = engine().store();
    bool pending = false;
    // The list is only searched here and not changed, because an outcome that is not final must
    // leave the order in place. Such an outcome does nothing more, even when it is marked as paid.
    for (const PendingOrder& order : PendingOrders::Load(store))
        pending = pending || order.Key() == key;
    if (pending) {
        if (final) Finish(key, pack, paid);
        return;
    }
    // Every order is kept pending from its launch on, so one that is not was settled by an
    // earlier answer: crediting it again would pay the pack twice.
    if (paid) DebugLog::LogWarning("DepositInfoUI: order " + key + " was settled already");
}

void DepositInfoUI::Finish(const std::string& key, const Commodity& pack, bool paid) {
    Engine* engine = Engine::Current();
    // Without an engine there is no store to update, so nothing is credited and the order remains
    // pending.
    if (!engine) return;
    KeyValueStore& store = engine->store();
    // Taking the order off the list is what makes the credit happen once. If the page and a query
    // both report the same paid order, the first call gets the entry and raises the event, and the
    // second finds nothing and only logs a warning.
    const bool wasPending = PendingOrders::Take(store, key).has_value();
    if (!paid) {
        // An unpaid order triggers no shop save, so its removal has to be flushed here.
        store.Flush();
        return;
    }
    if (!wasPending) {
        DebugLog::LogWarning("DepositInfoUI: order " + key + " was credited already");
        return;
    }
    // The shop's save that credits the coins also commits the order's removal.
    if (FunctionDefine* define = FunctionDefine::Instance.get()) define->OnChargeSucc(pack);
    store.Flush();
}

// Sends the method, the channel name and the pack id; the order is then known by the order_id the
// server returns. The callback needs only the pack, so the page can open even if this panel is
// gone.
void DepositInfoUI::OnPaypalCharge_BS(const DepositChargeData& order) {
    const Commodity pack = commodity;
    auto request = std::make_shared<ChargeCreateRequest>(
        order.method, order.name, commodity.id, [pack](const ResponsePtr& reply) {
            const auto* created = reply ? ResponseAs<ChargeCreateResponse>(*reply) : nullptr;
            if (!created || created->code != 0 || !created->data) {
                HelperFuncs::ShowNotification(kFailedNotice);
                return;
            }
            // The reply is kept before the risk check, so chargeCreateResponse can also hold a
            // charge that was refused for risk.
            chargeCreateResponse = std::make_shared<ChargeCreateResponse>(*created);
            const ChargeCreateResponse::Data& data = *created->data;
            // A charge marked as risky stops here, before a pending order is stored or the page
            // opens.
            if (data.IsInRisk()) {
                HelperFuncs::ShowNotification(kFailedNotice);
                return;
            }
            // The server's order_id takes the app_order_id place and order_no stays empty, which
            // matches the rescue query for this route, where app_order_id is what gets sent.
            if (Engine* engine = Engine::Current(); engine && !data.order_id.empty())
                PendingOrders::Add(engine->store(),
                                   {"", data.order_id, pack.id, PendingOrder::kRouteGameServer});
            PaymentWebParams params;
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

// Asks after one queued order at a time: the answer to the first starts the question about the
// second, until the queue is empty. An order leaves the queue before its request goes out, so a
// failed answer is not retried in this pass, but it remains in the store for a later run.
void DepositInfoUI::AskNextPending() {
    if (rescue_.empty()) return;
    const PendingOrder order = rescue_.front();
    rescue_.pop_front();
    DebugLog::Log("DepositInfoUI: asking after pending order " + order.Key());
    Ref<DepositInfoUI> self = this;
    if (order.route == PendingOrder::kRoutePayCenter) {
        auto request = std::make_shared<QueryOrderRequest>(
            order.order_no, [self, order](const std::string& text) {
                DepositInfoUI* panel = self.get();
                // If the panel is gone the chain ends here, and the orders not yet settled stay
                // pending in the store.
                if (!panel) return;
                const auto reply = PayCenterResponse::ToObject<QueryOrderResponse>(text);
                // Only a valid reply with a final state settles the order. Whatever the answer,
                // the next order is asked after, so one failure does not hold up the rest.
                if (!reply.IsFailed() && reply.data && IsFinalState(reply.data->status))
                    panel->Finish(
                        order.Key(), PackOf(order),
                        reply.data->status == static_cast<int>(QueryOrderState::PaySuccess));
                panel->AskNextPending();
            });
        request->Get();
    } else {
        // Orders of the other route are asked after at the game server, by app_order_id instead of
        // order_no, and a reply counts only with code 0 and data present.
        auto request = std::make_shared<QueryOrderPayCRequest>(
            order.app_order_id, [self, order](const ResponsePtr& reply) {
                DepositInfoUI* panel = self.get();
                if (!panel) return;
                const auto* query = reply ? ResponseAs<QueryOrderPayCResponse>(*reply) : nullptr;
                if (query && query->code == 0 && query->data && IsFinalState(query->data->status))
                    panel->Finish(
                        order.Key(), PackOf(order),
                        query->data->status == static_cast<int>(QueryOrderState::PaySuccess));
                panel->AskNextPending();
            });
        request->Post();
    }
}

// Opens the device's mail program with a prepared message. It is static and reads nothing from the
// panel, so it can also serve as the shop's sendServiceEmail hook set in _Awake.
void DepositInfoUI::SendServiceEmail() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    AppServices& app = engine->app();
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    const std::string info = Fill("ID:{0}\nVersion:{1}\nModel:{2}\n{3}",
                                  {std::to_string(HelperFuncs::GetUserId()), app.Version(),
                                   app.DeviceModel(), app.OperatingSystem()});
    // The device details are filled in first and then placed as one block at the {0} of the
    // support text, above the line where the player writes.
    const std::string body = Fill(SupportEmailBody, {info});
    const std::string email = settings ? settings->serverEmail : "";
    // The link is escaped as a whole at the end, turning the subject into Contact%20us and the
    // line breaks of the body into %0A. Without a settings object the address part is empty.
    app.OpenUrl(AbsoluteUri("mailto:" + email + "?subject=Contact us&body=" + body));
}

}  // namespace tf
