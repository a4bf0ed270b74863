#pragma once
// The ad network SDK as the game sees it: a banner, interstitials and the one shared
// rewarded-video object, with the events the network raises. Events arrive on the main thread
// (a backend queues them and delivers them inside the frame). The desktop build uses an
// offline backend in which nothing ever fills.
#include <memory>
#include <string>

#include "platform/event.h"

namespace tf {

// An empty request: no keywords, no targeting, no extras.
struct AdRequest {};

enum class AdPosition { Bottom, Top };

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdClosed;
};

class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdStarted;
    Event<const std::string& /*type*/, double /*amount*/> OnAdRewarded;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;
};

class AdsSdk {
  public:
    virtual ~AdsSdk() = default;
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId,
                                                     AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    // The SDK's one shared rewarded-video object.
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
    // Delivers queued events; the engine calls it once per frame.
    virtual void Pump() {}
};

// No network: every load fails with "no fill" on the next pump.
std::unique_ptr<AdsSdk> MakeOfflineAdsSdk();

}  // namespace tf
