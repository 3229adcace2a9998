#include "services/ads_manager.hpp"

#include <algorithm>

#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/services.hpp"
#include "services/analytics.hpp"

namespace {
constexpr const char* kBannerTag = "LudoBanner";

// Where the session keeps its manager.
struct KeptAdsManager {
    AdsManager* manager = nullptr;
};
}  // namespace

AdsManager* AdsManager::AdInstance(Runtime& runtime) {
    return runtime.services().session<KeptAdsManager>().manager;
}

void AdsManager::bind(Binder& b) {
    b.text("bannerPos", bannerPosText_);
    b.integer("adType", adTypeValue_);
}

void AdsManager::Awake() {
    AdsManager*& kept = runtime().services().session<KeptAdsManager>().manager;
    if (kept && kept != this) {
        runtime().destroy(gameObject());
        return;
    }
    kept = this;
    runtime().persistAcrossLoads(gameObject());
    if (bannerPosText_ == "bottom")
        bannerPos = BannerPosition::Bottom;
    else if (bannerPosText_ != "top")
        runtime().reportError("AdsManager: bannerPos must be \"top\" or \"bottom\"");
    if (adTypeValue_ < 0 || adTypeValue_ > 2)
        runtime().reportError("AdsManager: adType must be 0, 1 or 2");
    else
        adType = static_cast<InterstitialType>(adTypeValue_);
}

void AdsManager::OnDestroy() {
    AdsManager*& kept = runtime().services().session<KeptAdsManager>().manager;
    if (kept != this) return;
    // Only the runtime going away ends the kept manager; nothing may point at it afterwards.
    kept = nullptr;
    ad.reset();
}

void AdsManager::Start() {
    // Only the kept manager gets here, once per session: the copy was destroyed at wake-up.
    runtime().services().ads().showSplash();
    report("AdSplash");
    LoadAd();
}

void AdsManager::LoadAd() {
    ad = runtime().services().ads().createInterstitial();
    ad->onLoaded = [this] { adLoadedHandler(); };
    ad->onLoadFailed = [this](const std::string& message) { adFailedToLoad(message); };
    ad->onShown = [this] { adShown(); };
    ad->onClosed = [this] { adClosed(); };
    ad->onClicked = [this] { adClicked(); };
    ad->onVideoCompleted = [this] { rewardedVideoCompleted(); };
    ad->load(adType);
}

void AdsManager::adLoadedHandler() {
    adLoaded = true;
    retryDelay = kFirstRetryDelay;
}

void AdsManager::adFailedToLoad(const std::string& /*message*/) {
    adLoaded = false;
    // Later, never at once: without a network every load fails, and trying again at once would
    // spin for the life of the process.
    invokeLater("LoadAd", retryDelay);
    retryDelay = std::min(retryDelay * 2, kMaxRetryDelay);
}

void AdsManager::adShown() { report("AdShowed"); }

void AdsManager::adClosed() {
    report("AdClosed");
    LoadAd();
}

void AdsManager::adClicked() { report("AdClicked"); }

void AdsManager::rewardedVideoCompleted() { report("RewardedVideoCompleted"); }

void AdsManager::showAd() {
    report("AdShowCalled");
    // Right after a close the flag is still set while the fresh one loads; the library then
    // refuses the show, and that is fine.
    if (adLoaded) ad->show();
}

void AdsManager::showBanner() {
    runtime().services().ads().showBanner(bannerPos, kBannerTag);
    report("AdBanner");
}

void AdsManager::Update() {
    if (!runtime().backKeyReleased()) return;
    runtime().services().ads().backPressed();
    report("AdBackPress");
}

void AdsManager::report(const char* event) {
    if (Analytics* analytics = Analytics::Instance(runtime())) analytics->LogAnalytics(event);
}

const OperationTable& AdsManager::operations() const {
    static const OperationTable ops = {LUDO_OP(AdsManager, showAd), LUDO_OP(AdsManager, showBanner),
                                       LUDO_OP(AdsManager, LoadAd)};
    return ops;
}
