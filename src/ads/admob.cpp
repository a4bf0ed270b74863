/*
 * Loads and reloads the adverts, pays for a watched video and shows or hides the button that
 * offers one. Init creates the interstitial and hooks both full-screen adverts to handlers, which
 * mostly set flags that later steps act on. An interstitial event sets iad_need_reload, and Update
 * then counts timer down to ReloadIads. Video events raise onVideoReadyChanged, which
 * VideoOfferShown answers by asking isVideoAdmobLoad again. The handlers capture this, so
 * OnDestroy has to detach them.
 */
#include "ads/admob.h"

#include <algorithm>

#include "data/game_manager.h"
#include "data/wallet.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace tf {

double Admob::SecondsToNextChange() const {
    // Turns the game seconds left in timer into real ones: 30 left at a scale of 2 gives 15. A
    // scale of zero would never use the timer up, and is caught before the division.
    const float scale = engine().time().timeScale;
    if (!iad_need_reload || scale <= 0) return kNoChange;
    return std::max(0.0f, timer) / scale;
}

void Admob::Update() {
    if (!iad_need_reload) return;
    // The countdown runs only while a reload is due. As timer starts at 0, the first reload comes
    // as soon as time moves; later ones wait GA_IAd_Reload seconds.
    timer -= engine().time().deltaTime;
    if (timer < 0) ReloadIads();
}

void Admob::OnDestroy() {
    UnsubscribeInterstitial();
    // The count is 7 only after InitHandler has run, so the indexes below are valid.
    if (rewardBasedVideo && videoTokens_.size() == 7) {
        rewardBasedVideo->OnAdLoaded.Unsubscribe(videoTokens_[0]);
        rewardBasedVideo->OnAdFailedToLoad.Unsubscribe(videoTokens_[1]);
        rewardBasedVideo->OnAdOpening.Unsubscribe(videoTokens_[2]);
        rewardBasedVideo->OnAdStarted.Unsubscribe(videoTokens_[3]);
        rewardBasedVideo->OnAdRewarded.Unsubscribe(videoTokens_[4]);
        rewardBasedVideo->OnAdClosed.Unsubscribe(videoTokens_[5]);
        rewardBasedVideo->OnAdLeavingApplication.Unsubscribe(videoTokens_[6]);
    }
    videoTokens_.clear();
}

void Admob::HideBanner() {
    if (GA_Banner) GA_Banner->Hide();
}

void Admob::Init() {
    // Set up once: a second set of handlers would pay every reward twice.
    if (rewardBasedVideo) return;
    admob_VideoUnit = Admob_AdroidVideoRewardId;
    rewardBasedVideo = &engine().ads().RewardBasedVideo();
    // Handlers go on before the first load, so its result cannot be missed.
    InitHandler();
    ReloadVideoAds();
    GA_Iad = engine().ads().CreateInterstitial(AndroidIadsId);
    SubscribeInterstitial();
    GA_Iad->LoadAd(AdRequest{});
}

void Admob::InitHandler() {
    if (!rewardBasedVideo) return;
    RewardBasedVideoAd& v = *rewardBasedVideo;
    // The order matters: OnDestroy gives tokens back by position, so a handler added or moved here
    // must be matched there.
    videoTokens_ = {
        v.OnAdLoaded.Subscribe([this] { onVideoReadyChanged.Raise(); }),
        v.OnAdFailedToLoad.Subscribe([this](const std::string&) {
            // A retry that fails lands here again, so attempts go on, each after its own wait.
            StartCoroutine(RetryVideoLater());
            onVideoReadyChanged.Raise();
        }),
        v.OnAdOpening.Subscribe([this] { onVideoReadyChanged.Raise(); }),
        v.OnAdStarted.Subscribe([] {}),
        v.OnAdRewarded.Subscribe([this](const std::string&, double) { rewardedVideo = true; }),
        v.OnAdClosed.Subscribe([this] {
            ReloadVideoAds();
            onVideoReadyChanged.Raise();
            if (rewardedVideo) {
                // Cleared before paying, so one reward pays once; a video closed without a reward
                // pays nothing.
                rewardedVideo = false;
                onVideoAdsFinish();
            }
        }),
        v.OnAdLeavingApplication.Subscribe([] {}),
    };
}

Routine Admob::RetryVideoLater() {
    co_await WaitSeconds(10);
    ReloadVideoAds();
}

void Admob::ReloadVideoAds() {
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(AdRequest{}, admob_VideoUnit);
}

void Admob::RequestRewardBasedVideo() {
    ReloadVideoAds();
}

void Admob::SubscribeInterstitial() {
    if (!GA_Iad) return;
    auto reload = [this] { iad_need_reload = true; };
    iadTokens_.loaded = GA_Iad->OnAdLoaded.Subscribe([] {});
    iadTokens_.failed =
        GA_Iad->OnAdFailedToLoad.Subscribe([reload](const std::string&) { reload(); });
    iadTokens_.closed = GA_Iad->OnAdClosed.Subscribe(reload);
    iadTokens_.opening = GA_Iad->OnAdOpening.Subscribe(reload);
}

void Admob::UnsubscribeInterstitial() {
    if (!GA_Iad) return;
    GA_Iad->OnAdLoaded.Unsubscribe(iadTokens_.loaded);
    GA_Iad->OnAdFailedToLoad.Unsubscribe(iadTokens_.failed);
    GA_Iad->OnAdClosed.Unsubscribe(iadTokens_.closed);
    GA_Iad->OnAdOpening.Unsubscribe(iadTokens_.opening);
}

void Admob::ReloadIads() {
    // The tokens belong to the old advert, so they are returned before it is replaced.
    UnsubscribeInterstitial();
    if (GA_Iad) GA_Iad->Destroy();
    GA_Iad = engine().ads().CreateInterstitial(AndroidIadsId);
    GA_Iad->LoadAd(AdRequest{});
    SubscribeInterstitial();
    iad_need_reload = false;
    timer = GA_IAd_Reload;
}

void Admob::RequestBanner() {
    GA_Banner = engine().ads().CreateBanner(AndroidBannerId, AdPosition::Bottom);
    GA_Banner->LoadAd(AdRequest{});
}

bool Admob::isFullScreenLoaded() const {
    return GA_Iad && GA_Iad->IsLoaded();
}
bool Admob::isVideoAdmobLoad() const {
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void Admob::onVideoAdsFinish() {
    if (videoRewardType != AD_REWARD_MORE_COIN) return;
    Log::Info("Get 15 coin");
    Wallet::Credit(15);
}

Routine Admob::WaitToLoadVideo() {
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(AdRequest{}, admob_VideoUnit);
    while (true) {
        // Also false without a video object, so Show is not reached through a null pointer.
        if (isVideoAdmobLoad()) {
            rewardBasedVideo->Show();
            co_return;
        }
        co_await WaitSeconds(0.5);
    }
}

void VideoOfferShown::OnEnable() {
    // The event tells only of later changes, so the present state is read first.
    Refresh();
    if (Admob* ads = Admob::instance.get()) {
        source_ = ads;
        token_ = ads->onVideoReadyChanged.Subscribe([this] { Refresh(); });
    }
}

void VideoOfferShown::OnDisable() {
    // Unsubscribes from the service that issued the token, even if Admob::instance has changed
    // since.
    if (Admob* ads = source_.get(); ads && token_) ads->onVideoReadyChanged.Unsubscribe(*token_);
    token_.reset();
    source_ = nullptr;
}

void VideoOfferShown::Refresh() {
    const Admob* ads = Admob::instance.get();
    if (offer) offer->SetActive(ads && ads->isVideoAdmobLoad());
}

}  // namespace tf
