/*
 * Implements the ad interfaces without a network, so no ad is ever loaded or shown. LoadAd on an
 * interstitial or on the video puts a closure in the SDK's queue, and Pump runs the queued
 * closures, which raise OnAdFailedToLoad. Banners ignore their calls and report nothing.
 * Interstitials keep a plain pointer to the SDK, so it must outlive any call to their LoadAd.
 */
#include "platform/ads_sdk.h"

#include <functional>
#include <vector>

namespace tf {
namespace {

constexpr const char* kNoFill = "no fill";

class OfflineSdk;

class OfflineBanner : public BannerView {
  public:
    void LoadAd(const AdRequest&) override {}
    void Hide() override {}
    void Show() override {}
    void Destroy() override {}
};

class OfflineInterstitial : public InterstitialAd {
  public:
    explicit OfflineInterstitial(OfflineSdk* sdk) : sdk_(sdk) {}
    // A queued failure can outlive this ad; the shared flag tells it not to touch the freed
    // object.
    ~OfflineInterstitial() override { *alive_ = false; }
    void LoadAd(const AdRequest&) override;
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override { destroyed_ = true; }
    // Silences a failure still in the queue when Destroy is called while the object itself lives
    // on.
    bool destroyed_ = false;

  private:
    OfflineSdk* sdk_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class OfflineVideo : public RewardBasedVideoAd {
  public:
    explicit OfflineVideo(OfflineSdk* sdk) : sdk_(sdk) {}
    void LoadAd(const AdRequest&, const std::string&) override;
    bool IsLoaded() const override { return false; }
    void Show() override {}

  private:
    OfflineSdk* sdk_;
};

class OfflineSdk : public AdsSdk {
  public:
    std::unique_ptr<BannerView> CreateBanner(const std::string&, AdPosition) override {
        return std::make_unique<OfflineBanner>();
    }
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<OfflineInterstitial>(this);
    }
    RewardBasedVideoAd& RewardBasedVideo() override { return video_; }
    void Pump() override {
        // The queue is emptied before anything runs. A handler that calls LoadAd again adds to the
        // fresh queue, so its failure waits for the next pump and cannot disturb this loop or keep
        // it going for ever.
        auto due = std::move(queue_);
        queue_.clear();
        for (auto& f : due) f();
    }
    void Queue(std::function<void()> f) { queue_.push_back(std::move(f)); }

  private:
    OfflineVideo video_{this};
    std::vector<std::function<void()>> queue_;
};

void OfflineInterstitial::LoadAd(const AdRequest&) {
    // The failure reaches the handlers a frame later, as a network's answer would.
    sdk_->Queue([this, alive = alive_] {
        if (*alive && !destroyed_) OnAdFailedToLoad.Raise(kNoFill);
    });
}

void OfflineVideo::LoadAd(const AdRequest&, const std::string&) {
    // No alive flag is needed here, because the video and the queue are members of the same SDK
    // object and end together.
    sdk_->Queue([this] { OnAdFailedToLoad.Raise(kNoFill); });
}

}  // namespace

std::unique_ptr<AdsSdk> MakeOfflineAdsSdk() {
    return std::make_unique<OfflineSdk>();
}

}  // namespace tf
