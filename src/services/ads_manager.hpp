#pragma once
#include <memory>
#include <string>

#include "platform/scene/component.hpp"
#include "platform/services/house_ads.hpp"

class Runtime;

// The one advertising manager of a session. It drives the advertising library: the splash at
// the first start, an interstitial kept loaded and shown on request, the board's banner, and
// the device's back key handed to the library in every scene. Every step is reported to
// analytics without parameters. The first manager to wake in the session becomes its `AdInstance`
// and lives across scene loads; a later copy removes itself.
class AdsManager : public Component {
public:
    // The session's kept manager; null before one has woken and after it has gone.
    static AdsManager* AdInstance(Runtime& runtime);

    BannerPosition bannerPos = BannerPosition::Top;
    InterstitialType adType = InterstitialType::Automatic;
    // Set when an interstitial has loaded, cleared when a load fails; a close leaves it set.
    bool adLoaded = false;
    std::shared_ptr<Interstitial> ad;

    // A failed load is tried again after this delay, doubled after each failure up to the cap
    // and back to the first after a load that succeeds.
    static constexpr double kFirstRetryDelay = 1;
    static constexpr double kMaxRetryDelay = 60;
    double retryDelay = kFirstRetryDelay;

    void bind(Binder& b) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The kept manager watches the back key; the copy that removes itself does nothing.
    bool wantsUpdate() const override { return AdInstance(runtime()) == this; }
    bool updatesOnlyOnInput() const override { return true; }
    const OperationTable& operations() const override;

    // Asks for the interstitial to be shown now, if one has loaded.
    void showAd();
    // Puts up the banner at `bannerPos` with the placement tag "LudoBanner".
    void showBanner();
    // Creates and loads a fresh interstitial; the previous one is dropped.
    void LoadAd();

    // The interstitial's notifications.
    void adLoadedHandler();
    void adFailedToLoad(const std::string& message);
    void adShown();
    void adClosed();
    void adClicked();
    void rewardedVideoCompleted();

private:
    void report(const char* event);
    std::string bannerPosText_ = "top";
    int adTypeValue_ = 0;
};
