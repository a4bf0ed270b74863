#pragma once
// The player's notices: short texts shown as toasts above every panel and popup, in every
// scene. A toast stays a while on real time (the coin shop stops the game clock), fades and
// goes; a few show at once, stacked oldest first, and the rest wait their turn. The look of a
// toast is the scene's.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "meta/singletons.h"
#include "platform/ui.h"

namespace tf {

// Why a purchase notice shows, so the player reads what happened in their own language.
enum class Notice {
    Credited,      // the pack's coins arrived
    Declined,      // the card centre refused the payment
    Cancelled,     // the payer cancelled on the pay page
    NoConnection,  // the services could not be reached
    Checking,      // no answer yet: the payment is checked and credited when confirmed
    Failed,        // anything else
};

class NoticeBoard : public InstanceMonoBase<NoticeBoard> {
  public:
    // Real seconds a toast shows at full strength, then the seconds it takes to fade.
    static constexpr double kShowSeconds = 2.5;
    static constexpr double kFadeSeconds = 0.4;
    // Toasts on screen at once; later ones wait.
    static constexpr size_t kMaxShown = 3;

    // Builds one toast under its parent with a label at "Text"; set in the scene.
    std::function<GameObject*(Engine&, GameObject*)> toastPrefab;
    // The first toast's place on the board and the step down to the next.
    Vec2 firstPosition{0, 0};
    float rowStep = 150;

    // TEXT as a toast; the same text as the newest one shows it for longer instead.
    void Post(const std::string& text);
    // The texts of the toasts on screen, oldest first.
    std::vector<std::string> Shown() const;

    void Update() override;
    double SecondsToNextChange() const override;

  private:
    struct Toast {
        Ref<GameObject> node;
        std::string text;
        double shownAt = 0;                                  // real time
        std::vector<std::pair<Ref<Graphic>, float>> alphas;  // each graphic's own alpha
    };
    void ShowNext();
    void Layout();
    std::vector<Toast> shown_;
    std::deque<std::string> waiting_;
};

// The localized text of a purchase notice; COINS for a credit.
std::string NoticeText(Notice kind, int coins = 0);
// COINS with its thousands grouped as the player's language writes them ("5,000").
std::string CoinCountText(int coins);

}  // namespace tf
