#pragma once
// Where the game asks after its orders: the player's own confirmations (after a payment page,
// a launch answered "complete", a return from the system browser) and, once at start, every
// order an earlier run left open. Answers go to the order book, which credits a paid order once;
// the settings' success and failure events then tell the shop. A question that hangs frees the
// player after a ceiling of real time (the payment is being checked and is credited when
// confirmed), and the rescue never sends while the player's own question needs the same path.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meta/singletons.h"
#include "payments/order_book.h"
#include "platform/routine.h"
#include "server/charge_messages.h"

namespace tf {

struct QueryOrderResponse;
class PayCenterRequest;

class OrderDesk : public InstanceMonoBase<OrderDesk> {
  public:
    // Real seconds a player waits on a payment's answer before the game frees them.
    static constexpr double kWaitCeilingSeconds = 30;
    static constexpr const char* kCheckingNotice =
        "The payment is being checked and will be credited when it is confirmed";
    // Real seconds the rescue waits on one answer before it asks after the next order.
    static constexpr double kRescueAnswerSeconds = 45;
    // What a player's question ends with: the book's outcome, or nothing when no answer came.
    using Done = std::function<void(std::optional<SettleOutcome>)>;

    // The book as the store holds it now.
    OrderBook book();
    // A new order for PACK on ROUTE and CHANNEL, written before its launch goes out.
    Order Open(int pack, const std::string& route, const std::string& channel);
    // Settles ANSWER on the order APPORDERID and raises the success or failure event.
    SettleOutcome Settle(const std::string& appOrderId, const OrderAnswer& answer);

    // The player's question on the payment-centre order APPORDERID (by its number), under the
    // waiting indicator WAITNAME, with "pay_status" when PAYSTATUS is given. DONE hears the
    // outcome unless OWNER is gone; past the ceiling ONCEILING runs instead and a later answer
    // settles on its own.
    void Confirm(Object& owner, const std::string& appOrderId, const std::string& waitName,
                 std::optional<int> payStatus, Done done, std::function<void()> onCeiling);
    // Frees the player from WAITNAME's indicator once ANSWERED has not come within the ceiling:
    // the indicator goes, the checking notice shows and ONCEILING runs.
    void StartCeiling(std::shared_ptr<bool> answered, std::function<void()> hideWait,
                      std::function<void()> onCeiling);

    // Asks after every open order, one at a time, each on its own.
    void RescueAll();
    bool rescuing() const { return rescuing_; }
    // A question is about to go out (the rescue's next, or the player's waiting for its path):
    // the network is not idle yet.
    bool Asking() const { return !unsent_.empty() || (rescuing_ && !PlayerBusy()); }

    // What a player's question on the order APPORDERID ended with: true when the order is paid
    // (credited now or by an earlier answer); otherwise the player is told why, and the failure
    // event is raised for PACK unless the order book already did.
    static bool AnsweredPaid(const std::optional<SettleOutcome>& outcome,
                             const std::string& appOrderId,
                             const ChargeMallResponse::Commodity& pack);
    // The answers of both routes in the book's one form.
    static OrderAnswer FromPayCenter(const QueryOrderResponse& reply);
    static OrderAnswer FromGameServer(const QueryOrderPayCResponse& reply,
                                      const std::string& route);
    // The pack of ORDER as the shop's commodity record.
    static ChargeMallResponse::Commodity PackOf(int pack);

  private:
    struct Question;
    Routine RescueRoutine();
    // The next order of the rescue, unless it is set aside or could never have been paid.
    bool TakeNextRescue();
    bool RescueAnswered() const;
    // A rescue answer OUTCOME on the order: one more start asked, when it settled nothing.
    void CountAsked(const std::string& appOrderId, SettleOutcome outcome);
    void OnDestroy() override;
    std::vector<Order> rescueQueue_;
    Order rescuing_order_;
    std::shared_ptr<Question> question_;
    struct Ceiling {
        std::shared_ptr<bool> answered;
        std::function<void()> hideWait, onCeiling;
        double at = 0;  // real time
    };
    std::vector<Ceiling> ceilings_;
    // The player's questions waiting for their path, sent in turn as it frees.
    void SendWhenFree(std::shared_ptr<PayCenterRequest> request);
    void Update() override;
    double SecondsToNextChange() const override;
    void AskRescue(const Order& order, const std::shared_ptr<Question>& question);
    // The player has a payment panel open or a question of their own waiting.
    bool PlayerBusy() const;

    bool rescuing_ = false;
    struct Unsent {
        std::shared_ptr<PayCenterRequest> request;
    };
    std::vector<Unsent> unsent_;
    int playerQuestions_ = 0;
};

}  // namespace tf
