/*
 * Shows short notices as a stack of toasts that stay, fade and disappear. Post puts a text into
 * waiting_, and ShowNext moves texts from there into shown_, oldest first, while there is room.
 * Update fades and removes old toasts by their age in unscaledTime, then fills the free places and
 * lays the stack out again. SecondsToNextChange works from the same ages to tell how long the
 * picture stays still.
 */
#include "server/notice_board.h"

#include <algorithm>

#include "data/game_manager.h"
#include "platform/engine.h"

namespace tf {
namespace {

// The text key of each notice in the game's texts.
const char* NoticeKey(Notice kind) {
    switch (kind) {
        case Notice::Credited:
            return "noticeCoins";
        case Notice::Declined:
            return "noticeDeclined";
        case Notice::Cancelled:
            return "noticeCancelled";
        case Notice::NoConnection:
            return "noticeNoConnection";
        case Notice::Checking:
            return "noticeChecking";
        case Notice::Failed:
            return "noticeFailed";
    }
    // Reached only by a value outside the enumerators. Without a default label, the compiler can
    // warn when a new notice has no case.
    return "noticeFailed";
}

}  // namespace

std::string NoticeText(Notice kind, int coins) {
    std::string text = GameManager::UiText(NoticeKey(kind));
    if (kind != Notice::Credited) return text;
    const std::string mark = "{0}";
    // Only the first mark is replaced; a text without one is returned unchanged.
    if (const size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), CoinCountText(coins));
    return text;
}

std::string CoinCountText(int coins) {
    // Grouped as every count of the game is in the saved language ("5,000", "5 000").
    return GameManager::FormatCount(coins);
}

void NoticeBoard::Post(const std::string& text) {
    if (text.empty()) return;
    // A failure reported twice over one purchase reads once, for its full time.
    if (waiting_.empty() && !shown_.empty() && shown_.back().text == text && shown_.back().node) {
        // Restarting the clock is not enough, as the toast may already be fading; its stored
        // alphas are put back as well.
        shown_.back().shownAt = engine().time().unscaledTime;
        for (auto& [graphic, alpha] : shown_.back().alphas)
            if (graphic) graphic->color.a = alpha;
        return;
    }
    // Only the newest text is compared, so A, B, A still shows A twice.
    if (!waiting_.empty() && waiting_.back() == text) return;
    waiting_.push_back(text);
    ShowNext();
}

std::vector<std::string> NoticeBoard::Shown() const {
    std::vector<std::string> texts;
    for (const Toast& t : shown_)
        if (t.node) texts.push_back(t.text);
    return texts;
}

void NoticeBoard::ShowNext() {
    bool added = false;
    // Without a prefab the texts stay in waiting_ and are not lost.
    while (!waiting_.empty() && shown_.size() < kMaxShown && toastPrefab) {
        Toast toast;
        toast.text = waiting_.front();
        waiting_.pop_front();
        GameObject* node = engine().Instantiate(toastPrefab, gameObject());
        toast.node = node;
        if (GameObject* label = node->Find("Text"))
            if (Text* t = label->GetComponent<Text>()) t->text = toast.text;
        // Keeps each graphic's own alpha, because Update overwrites color.a; fading from the
        // current value would compound from frame to frame.
        for (Graphic* g : node->GetComponentsInChildren<Graphic>(true))
            toast.alphas.emplace_back(Ref<Graphic>(g), g->color.a);
        toast.shownAt = engine().time().unscaledTime;
        shown_.push_back(std::move(toast));
        added = true;
    }
    if (added) Layout();
}

void NoticeBoard::Layout() {
    for (size_t i = 0; i < shown_.size(); ++i) {
        // A toast whose node is gone keeps its row until Update erases it.
        if (!shown_[i].node) continue;
        if (auto* rect = shown_[i].node->GetComponent<RectTransform>())
            rect->anchoredPosition = {firstPosition.x,
                                      firstPosition.y - rowStep * static_cast<float>(i)};
    }
}

void NoticeBoard::Update() {
    if (shown_.empty()) return;
    const double now = engine().time().unscaledTime;
    bool gone = false;
    std::erase_if(shown_, [&](Toast& t) {
        const double age = now - t.shownAt;
        if (t.node && age < kShowSeconds + kFadeSeconds) {
            // Strength falls from 1 to 0 over kFadeSeconds: halfway through, a graphic with alpha
            // 0.8 is drawn at 0.4.
            const float strength =
                age <= kShowSeconds ? 1.0f
                                    : static_cast<float>(1.0 - (age - kShowSeconds) / kFadeSeconds);
            for (auto& [graphic, alpha] : t.alphas)
                if (graphic) graphic->color.a = alpha * std::clamp(strength, 0.0f, 1.0f);
            return false;
        }
        // The entry also goes when something else has destroyed its node; then there is nothing
        // left to destroy.
        if (t.node) engine().Destroy(t.node.get());
        gone = true;
        return true;
    });
    if (!gone) return;
    ShowNext();
    // ShowNext lays out only when it added a toast, so this call closes the gap when nothing was
    // waiting.
    Layout();
}

double NoticeBoard::SecondsToNextChange() const {
    if (shown_.empty()) return kNoChange;
    const double now = engine().time().unscaledTime;
    double next = kNoChange;
    for (const Toast& t : shown_) {
        const double age = now - t.shownAt;
        // Every frame while one fades; until the next fade begins otherwise.
        if (age >= kShowSeconds) return 0;
        // The oldest toast decides: ages 0.5 and 1.5 give kShowSeconds - 1.5. Waiting texts do not
        // count, since they need a shown one to leave first.
        next = std::min(next, kShowSeconds - age);
    }
    return next;
}

}  // namespace tf
