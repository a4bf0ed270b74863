#include "payments/order_desk.h"

#include <algorithm>
#include <cmath>

#include "payments/credit_card_ui.h"
#include "payments/deposit_info_ui.h"
#include "payments/more_coin_popup.h"
#include "payments/pay_center_manager.h"
#include "payments/pay_center_messages.h"
#include "payments/payment_web_canvas.h"
#include "platform/engine.h"
#include "platform/numbers.h"
#include "platform/wall_clock.h"
#include "server/charge_requests.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"
#include "server/server_api_manager.h"
#include "server/waitting_ui.h"

namespace tf {
namespace {

constexpr int kPaySuccess = static_cast<int>(QueryOrderState::PaySuccess);

int64_t NowSeconds() {
    Engine* engine = Engine::Current();
    return engine ? engine->clock().LocalUnixMillis() / 1000 : 0;
}

// An amount as a service writes it ("5", "5.00", or with a decimal comma); NaN when it is
// not a number, which no price matches.
double ReadAmount(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return ParseNumber<double>(text, -1e12, 1e12).value_or(std::nan(""));
}

}  // namespace

// One question in flight: answered once its callback ran; SENT once it went out.
struct OrderDesk::Question {
    bool sent = false;
    bool answered = false;
    std::string api;
    bool payCenter = true;
    double sentAt = 0;
};

OrderBook OrderDesk::book() {
    return OrderBook(engine().store());
}

Order OrderDesk::Open(int pack, const std::string& route, const std::string& channel) {
    OrderBook orders = book();
    // An id is never used twice, even where the clock and the random draws repeat (a fixed
    // seed and start time, or a clock set back).
    std::string id = HelperFuncs::GenerateOrderId(HelperFuncs::GetUserId());
    for (int tries = 0; orders.Find(id) && tries < 16; ++tries)
        id = HelperFuncs::GenerateOrderId(HelperFuncs::GetUserId());
    for (int n = 2; orders.Find(id); ++n)
        id = HelperFuncs::GenerateOrderId(HelperFuncs::GetUserId()) + "-" + std::to_string(n);
    return orders.Open(id, pack, route, channel, NowSeconds());
}

ChargeMallResponse::Commodity OrderDesk::PackOf(int pack) {
    return MoreCoinPopup::MakeCommodity(pack);
}

SettleOutcome OrderDesk::Settle(const std::string& appOrderId, const OrderAnswer& answer) {
    const std::optional<Order> order = book().Find(appOrderId);
    const SettleOutcome outcome = book().Settle(appOrderId, answer);
    FunctionDefine* define = FunctionDefine::Instance.get();
    if (!order || !define) return outcome;
    if (outcome == SettleOutcome::Credited) define->OnChargeSucc(PackOf(order->pack));
    if (outcome == SettleOutcome::Closed) define->OnChargeFailed(PackOf(order->pack));
    return outcome;
}

bool OrderDesk::AnsweredPaid(const std::optional<SettleOutcome>& outcome,
                             const std::string& appOrderId,
                             const ChargeMallResponse::Commodity& pack) {
    OrderDesk* desk = OrderDesk::Instance.get();
    const std::optional<Order> order = desk ? desk->book().Find(appOrderId) : std::nullopt;
    if (order && order->state == OrderState::Paid &&
        (outcome == SettleOutcome::Credited || outcome == SettleOutcome::AlreadySettled))
        return true;
    // The player reads what the answer said: cancelled on the page, refused, not final yet.
    Notice why = Notice::Failed;
    if (order && outcome && order->state == OrderState::Cancelled)
        why = Notice::Cancelled;
    else if (order && outcome && order->state == OrderState::Failed)
        why = Notice::Declined;
    else if (outcome == SettleOutcome::StillOpen)
        why = Notice::Checking;
    HelperFuncs::ShowNotice(why, DepositInfoUI::kFailedNotice);
    if (outcome != SettleOutcome::Closed)
        if (FunctionDefine* define = FunctionDefine::Instance.get()) define->OnChargeFailed(pack);
    return false;
}

OrderAnswer OrderDesk::FromPayCenter(const QueryOrderResponse& reply) {
    OrderAnswer answer;
    if (!reply.data) return answer;
    answer.order_no = reply.data->order_no;
    answer.app_order_id = reply.data->app_order_id;
    answer.status = reply.data->status;
    if (!reply.data->amount.empty()) answer.amount = ReadAmount(reply.data->amount);
    answer.currency = reply.data->currency;
    return answer;
}

OrderAnswer OrderDesk::FromGameServer(const QueryOrderPayCResponse& reply,
                                      const std::string& route) {
    OrderAnswer answer;
    if (!reply.data) return answer;
    // On its own route the game server's order id is the order's number; asked after a
    // payment-centre order, it answers with that order's number and our app order id.
    if (route == Order::kRouteGameServer) {
        answer.order_no = reply.data->app_order_id;
    } else {
        answer.order_no = reply.data->order_no;
        answer.app_order_id = reply.data->app_order_id;
    }
    answer.status = reply.data->status;
    // The record reads an absent amount as 0: only a real one is checked.
    if (answer.status == kPaySuccess && reply.data->amount != 0) answer.amount = reply.data->amount;
    return answer;
}

void OrderDesk::StartCeiling(std::shared_ptr<bool> answered, std::function<void()> hideWait,
                             std::function<void()> onCeiling) {
    ceilings_.push_back({std::move(answered), std::move(hideWait), std::move(onCeiling),
                         engine().time().unscaledTime + kWaitCeilingSeconds});
}

void OrderDesk::Confirm(Object& owner, const std::string& appOrderId, const std::string& waitName,
                        std::optional<int> payStatus, Done done, std::function<void()> onCeiling) {
    const std::optional<Order> order = book().Find(appOrderId);
    if (!order || order->order_no.empty()) {
        DebugLog::Log("ConfirmCommit_PayC order_no = null");
        if (done) done(std::nullopt);
        return;
    }
    // ANSWERED once the answer came; RELEASED once the ceiling freed the player, after which the
    // answer still settles the order but the panel hears nothing.
    auto answered = std::make_shared<bool>(false);
    auto released = std::make_shared<bool>(false);
    Ref<Object> asker(&owner);
    ++playerQuestions_;
    Ref<OrderDesk> self = this;
    auto request = std::make_shared<QueryOrderRequest>(
        order->order_no,
        [self, asker, appOrderId, answered, released, done](const std::string& text) {
            OrderDesk* desk = self.get();
            if (!desk || *answered) return;
            *answered = true;
            if (!*released) --desk->playerQuestions_;
            const auto reply = PayCenterResponse::ToObject<QueryOrderResponse>(text);
            std::optional<SettleOutcome> outcome;
            if (!reply.IsFailed() && reply.data) {
                outcome = desk->Settle(appOrderId, FromPayCenter(reply));
                if (reply.data->status != kPaySuccess)
                    DebugLog::Log(std::string(DebugLog::DepositError) + "ConfirmResult: status=" +
                                  std::to_string(reply.data->status) + " error_code=" +
                                  (reply.error ? std::to_string(reply.error->error_code) : "") +
                                  " tips_msg=" + (reply.error ? reply.error->error_msg : "") +
                                  DebugLog::End);
            }
            if (done && asker && !*released) done(outcome);
        });
    if (payStatus) request->AddParam("pay_status", *payStatus);
    request->setWaitName(waitName);
    std::weak_ptr<PayCenterRequest> weak = request;
    StartCeiling(
        answered,
        [weak] {
            // The question goes on without an indicator; its answer still settles the order.
            if (auto r = weak.lock()) {
                if (WaittingUI* ui = WaittingUI::Instance.get())
                    ui->HideForRequest(r->waitParentEx.get(), r->waitName());
                r->ClearWait();
            }
        },
        [self, asker, released, onCeiling] {
            // The player is free again, and so is the rescue.
            *released = true;
            if (OrderDesk* desk = self.get()) --desk->playerQuestions_;
            if (onCeiling && asker) onCeiling();
        });
    SendWhenFree(std::move(request));
}

void OrderDesk::SendWhenFree(std::shared_ptr<PayCenterRequest> request) {
    if (unsent_.empty() && !PayCenterManager::uniqueAPIs.count(request->api)) {
        request->Get();
        return;
    }
    unsent_.push_back({std::move(request)});
}

double OrderDesk::SecondsToNextChange() const {
    if (!unsent_.empty()) return 0;
    double next = kNoChange;
    for (const Ceiling& c : ceilings_)
        next = std::min(next, std::max(0.0, c.at - engine().time().unscaledTime));
    return next;
}

void OrderDesk::Update() {
    const double now = engine().time().unscaledTime;
    std::vector<Ceiling> reached;
    std::erase_if(ceilings_, [&](Ceiling& c) {
        if (*c.answered) return true;
        if (now < c.at) return false;
        reached.push_back(std::move(c));
        return true;
    });
    for (Ceiling& c : reached) {
        DebugLog::LogWarning("OrderDesk: no answer within " +
                             std::to_string(static_cast<int>(kWaitCeilingSeconds)) +
                             " s; the order is asked after again later");
        if (c.hideWait) c.hideWait();
        HelperFuncs::ShowNotice(Notice::Checking, kCheckingNotice);
        if (c.onCeiling) c.onCeiling();
    }
    // One question a path at a time, and never onto a path still held: the dispatcher would
    // drop it without a word. Sending claims the path at once, so the next in line waits.
    for (auto it = unsent_.begin(); it != unsent_.end();) {
        if (PayCenterManager::uniqueAPIs.count(it->request->api)) {
            ++it;
            continue;
        }
        std::shared_ptr<PayCenterRequest> request = std::move(it->request);
        it = unsent_.erase(it);
        request->Get();
    }
}

bool OrderDesk::PlayerBusy() const {
    const DepositInfoUI* deposit = DepositInfoUI::Instance.get();
    const CreditCardUI* card = CreditCardUI::Instance.get();
    const PaymentWebCanvas* page = PaymentWebCanvas::Instance.get();
    return playerQuestions_ > 0 || (deposit && deposit->shown()) || (card && card->shown()) ||
           (page && page->shown());
}

void OrderDesk::OnDestroy() {
    rescuing_ = false;
}

void OrderDesk::RescueAll() {
    if (rescuing_) return;
    StartCoroutine(RescueRoutine());
}

bool OrderDesk::TakeNextRescue() {
    const Order order = rescueQueue_.front();
    rescueQueue_.erase(rescueQueue_.begin());
    if (order.route == Order::kRouteGameServer && order.order_no.empty()) {
        // The game server never named it: no page was opened, so nobody could pay it.
        DebugLog::Log("OrderDesk: order " + order.app_order_id + " never reached a page");
        book().LaunchFailed(order.app_order_id);
        return false;
    }
    rescuing_order_ = order;
    question_ = std::make_shared<Question>();
    return true;
}

void OrderDesk::CountAsked(const std::string& appOrderId, SettleOutcome outcome) {
    // Only a definite answer that settles nothing counts: starts spent offline, or killed
    // before the question went out, never use up an order's chances.
    if (outcome == SettleOutcome::StillOpen || outcome == SettleOutcome::Mismatch)
        book().NoteAsked(appOrderId, NowSeconds());
}

bool OrderDesk::RescueAnswered() const {
    const Question& q = *question_;
    if (q.answered || !q.sent) return true;
    const auto& paths = q.payCenter ? PayCenterManager::uniqueAPIs : ServerApiManager::uniqueAPIs;
    return !paths.count(q.api) || engine().time().unscaledTime - q.sentAt > kRescueAnswerSeconds;
}

// The steps keep their state in members: locals that live across a wait in a loop are not
// safe with this compiler's coroutines.
Routine OrderDesk::RescueRoutine() {
    rescuing_ = true;
    rescueQueue_ = book().OpenOrders();
    while (!rescueQueue_.empty()) {
        if (!TakeNextRescue()) continue;
        // The player's own questions go first, and the paths must be free to be asked at all.
        co_await WaitUntil([this] {
            return !PlayerBusy() && !PayCenterManager::uniqueAPIs.count("client/orders/query") &&
                   !ServerApiManager::uniqueAPIs.count("payment/query");
        });
        DebugLog::Log("DepositInfoUI: asking after pending order " +
                      (rescuing_order_.order_no.empty() ? rescuing_order_.app_order_id
                                                        : rescuing_order_.order_no));
        AskRescue(rescuing_order_, question_);
        // An answer, a question that ended with none (its path is free again), or the bound.
        co_await WaitUntil([this] { return RescueAnswered(); });
        co_await NextFrame();
    }
    rescuing_ = false;
}

void OrderDesk::AskRescue(const Order& order, const std::shared_ptr<Question>& question) {
    Ref<OrderDesk> self = this;
    const std::string id = order.app_order_id;
    question->sentAt = engine().time().unscaledTime;
    if (order.route == Order::kRoutePayCenter && !order.order_no.empty()) {
        auto request = std::make_shared<QueryOrderRequest>(
            order.order_no, [self, id, question](const std::string& text) {
                question->answered = true;
                OrderDesk* desk = self.get();
                const auto reply = PayCenterResponse::ToObject<QueryOrderResponse>(text);
                if (desk && !reply.IsFailed() && reply.data)
                    desk->CountAsked(id, desk->Settle(id, FromPayCenter(reply)));
            });
        // One attempt: an order not answered now is asked after at the next start.
        request->repeat = 1;
        request->timeout = 20;
        question->api = request->api;
        question->payCenter = true;
        if (PayCenterManager::uniqueAPIs.count(request->api)) return;
        request->Get();
        question->sent = true;
        return;
    }
    // A game-server order, or a payment-centre order whose launch answer was never heard:
    // the game server's query finds it by the id the order has.
    const std::string route = order.route;
    const std::string key = route == Order::kRouteGameServer ? order.order_no : id;
    auto request = std::make_shared<QueryOrderPayCRequest>(
        key, [self, id, route, question](const ResponsePtr& reply) {
            question->answered = true;
            OrderDesk* desk = self.get();
            const auto* query = reply ? ResponseAs<QueryOrderPayCResponse>(*reply) : nullptr;
            if (desk && query && query->code == 0 && query->data)
                desk->CountAsked(id, desk->Settle(id, FromGameServer(*query, route)));
        });
    request->repeat = 1;
    request->timeout = 20;
    question->api = request->api;
    question->payCenter = false;
    if (ServerApiManager::uniqueAPIs.count(request->api)) return;
    request->Post();
    question->sent = true;
}

}  // namespace tf
