#pragma once
// The ad service: a banner, an interstitial that reloads itself on a timer and a rewarded
// video paying 15 coins, over the ad network SDK. The game's show requests do nothing and no
// part of the game sets the service up, so no advert is loaded or shown.
#include <memory>
#include <optional>
#include <string>

#include "platform/ads_sdk.h"
#include "platform/event.h"
#include "platform/game_object.h"

namespace tf {

enum VideoAdsRewardType : int { AD_REWARD_MORE_COIN = 0 };

class Admob : public Behaviour {
  public:
    static inline Ref<Admob> instance;

    std::string AndroidBannerId;
    std::string AndroidIadsId;
    std::string Admob_AdroidVideoRewardId;
    std::string IOSBannerId, IOSIadsId, Admob_IOSVideoRewardId;
    std::string admob_VideoUnit;
    std::unique_ptr<BannerView> GA_Banner;
    std::unique_ptr<InterstitialAd> GA_Iad;
    RewardBasedVideoAd* rewardBasedVideo = nullptr;
    float GA_IAd_Reload = 60;
    float timer = 0;
    bool iad_need_reload = false;
    bool rewardedVideo = false;
    VideoAdsRewardType videoRewardType = AD_REWARD_MORE_COIN;

    void Awake() override { instance = this; }
    void Update() override;
    // The interstitial's reload falls due on the game clock.
    double SecondsToNextChange() const override;
    void OnDestroy() override;

    void ShowBanner() {}
    void HideBanner();
    void ShowIads() {}
    void ShowRewardedAd(VideoAdsRewardType) {}

    void Init();
    void InitHandler();
    void ReloadVideoAds();
    void RequestRewardBasedVideo();
    void ReloadIads();
    void RequestBanner();
    bool isFullScreenLoaded() const;
    bool isVideoAdmobLoad() const;
    void onVideoAdsFinish();
    // Raised when a rewarded video may have become ready or stopped being ready (loaded,
    // failed to load, opened, closed), so the advert buttons can follow it.
    Event<> onVideoReadyChanged;
    RoutineHandle StartWaitToLoadVideo() { return StartCoroutine(WaitToLoadVideo()); }

  private:
    Routine WaitToLoadVideo();
    void SubscribeInterstitial();
    void UnsubscribeInterstitial();
    Routine RetryVideoLater();

    struct Tokens {
        uint64_t loaded = 0, failed = 0, opening = 0, closed = 0;
    } iadTokens_;
    std::vector<uint64_t> videoTokens_;
};

// Keeps an advert button on screen only while a rewarded video is ready: with none loaded the
// offer is hidden rather than left doing nothing when tapped, and it comes back when one loads.
// Sits on the popup that holds the button, so it follows while the popup is open.
class VideoOfferShown : public Behaviour {
  public:
    GameObject* offer = nullptr;
    void OnEnable() override;
    void OnDisable() override;
    void Refresh();

  private:
    Ref<Admob> source_;
    std::optional<Event<>::Token> token_;
};

}  // namespace tf
