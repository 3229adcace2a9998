// The advertising manager over the house library: one per session, the splash once, an
// interstitial kept loaded and reloaded after each use, failed loads tried again later and later,
// the banner, and the back key handed over in every scene.
#include "services/ads_manager.hpp"

#include "platform/services/service_config.hpp"
#include "service_scenes.hpp"

namespace test {
namespace {

using Strings = std::vector<std::string>;

int liveManagers(Runtime& rt) {
    int n = 0;
    for (SceneObject* o : rt.objects())
        if (!o->destroyed && o->getComponent<AdsManager>()) ++n;
    return n;
}

TEST(AdsManager, OneManagerAndOneSplashPerSessionAcrossReturnsToTheMenu) {
    ServiceSession g("Ads Menu");
    Session& s = *g.s;
    AdsManager* first = AdsManager::AdInstance(s.runtime());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(s.runtime().services().ads().coversScreen());  // the splash
    for (int round = 0; round < 2; ++round) {
        g.load("Ads Board");
        g.load("Ads Menu");
    }
    EXPECT_EQ(AdsManager::AdInstance(s.runtime()), first);
    s.wait(0.1);
    EXPECT_EQ(liveManagers(s.runtime()), 1);
    EXPECT_EQ(g.count("AdSplash"), 1u);
    EXPECT_EQ(g.adCallTimes("splash").size(), 1u);
    EXPECT_EQ(g.adCallTimes("load").size(), 1u);  // the copies load nothing either
    // The splash goes by itself after a moment.
    s.wait(HouseAds::kSplashSeconds);
    EXPECT_FALSE(s.runtime().services().ads().coversScreen());
}

TEST(AdsManager, ShowsALoadedInterstitialAndLoadsAFreshOneAfterItCloses) {
    ServiceSession g("Ads Menu");
    Session& s = *g.s;
    AdsManager& ads = *AdsManager::AdInstance(s.runtime());
    s.tap(HouseAds::kSplash);
    s.wait(0.5);
    ASSERT_TRUE(ads.adLoaded);

    ads.showAd();
    s.wait(0.1);
    EXPECT_TRUE(s.runtime().services().ads().coversScreen());
    EXPECT_TRUE(s.tap(HouseAds::kCloseButton));
    s.wait(0.05);
    // Right after the close the flag is still set while the fresh one loads: a show in that
    // window is asked of the library, which refuses it, and nothing else happens.
    EXPECT_TRUE(ads.adLoaded);
    EXPECT_FALSE(ads.ad->loaded());
    ads.showAd();
    s.wait(0.05);
    EXPECT_FALSE(s.runtime().services().ads().coversScreen());
    s.wait(0.5);
    EXPECT_TRUE(ads.ad->loaded());
    ads.showAd();
    s.wait(0.05);
    EXPECT_TRUE(s.runtime().services().ads().coversScreen());

    EXPECT_EQ(g.adCalls(), (Strings{"splash", "load", "show", "load", "show", "show"}));
    EXPECT_EQ(s.eventNames(), (Strings{"AdSplash", "AdShowCalled", "AdShowed", "AdClosed", "AdShowCalled",
                                       "AdShowCalled", "AdShowed"}));
    for (auto& e : s.records("event")) EXPECT_FALSE(e.contains("params")) << e;
}

TEST(AdsManager, AClickOnTheInterstitialIsReportedAndTheBackKeyClosesIt) {
    ServiceSession g("Ads Menu");
    Session& s = *g.s;
    s.wait(HouseAds::kSplashSeconds + 0.1);
    AdsManager::AdInstance(s.runtime())->showAd();
    s.wait(0.05);
    EXPECT_TRUE(s.tap(HouseAds::kPicture));
    s.wait(0.05);
    s.back();
    s.wait(0.05);
    EXPECT_FALSE(s.runtime().services().ads().coversScreen());
    EXPECT_EQ(s.eventNames(),
              (Strings{"AdSplash", "AdShowCalled", "AdShowed", "AdClicked", "AdBackPress", "AdClosed"}));
    EXPECT_EQ(s.records("open").size(), 1u);
}

TEST(AdsManager, TheBackKeyIsHandedToTheLibraryInEveryScene) {
    ServiceSession g("Ads Menu");
    Session& s = *g.s;
    s.back();  // on the menu, with the splash up: it goes
    EXPECT_FALSE(s.runtime().services().ads().coversScreen());
    g.load("Ads Board");
    s.back();
    g.load("Quiet");
    s.back();
    EXPECT_EQ(g.count("AdBackPress"), 3u);
    EXPECT_EQ(g.adCallTimes("back").size(), 3u);
}

TEST(AdsManager, TheBannerGoesWhereTheSceneSaysWithTheLudoTag) {
    ServiceSession g("Ads Menu");
    Session& s = *g.s;
    g.load("Ads Board");
    AdsManager::AdInstance(s.runtime())->showBanner();
    auto banner = s.records("ad").back();
    EXPECT_EQ(banner["call"], "banner");
    EXPECT_EQ(banner["position"], "bottom");
    EXPECT_EQ(banner["tag"], "LudoBanner");
    EXPECT_EQ(s.eventNames().back(), "AdBanner");
    EXPECT_TRUE(s.runtime().find(HouseAds::kBanner)->activeInHierarchy());
}

// Without advertisements every load fails; each is tried again 1, 2, 4 ... s after its failure,
// never at once, at most a minute apart; nothing is shown and the game goes on.
TEST(AdsManager, FailedLoadsAreTriedAgainLaterAndLaterUpToAMinute) {
    for (bool offInConfig : {true, false}) {
        ServiceAssets assets;
        if (offInConfig)
            assets.config = R"({"advertising": {"enabled": false}})";
        else
            assets.pictures = false;
        ServiceSession g("Ads Menu", assets);
        Session& s = *g.s;
        s.wait(400);
        AdsManager::AdInstance(s.runtime())->showAd();
        s.wait(1);

        std::vector<double> loads = g.adCallTimes("load");
        const double expected[] = {1, 2, 4, 8, 16, 32, 60, 60, 60, 60};
        ASSERT_GE(loads.size(), std::size(expected) + 1);
        for (std::size_t i = 0; i < std::size(expected); ++i)
            EXPECT_NEAR(loads[i + 1] - loads[i], HouseAds::kLoadLatency + expected[i], 1.0 / 60)
                << "retry " << i + 1 << (offInConfig ? " (off)" : " (no pictures)");
        EXPECT_LE(loads.size(), 14u);
        EXPECT_FALSE(AdsManager::AdInstance(s.runtime())->adLoaded);
        EXPECT_EQ(g.count("AdShowCalled"), 1u);
        EXPECT_EQ(g.adCallTimes("show").size(), 0u);
        EXPECT_EQ(g.count("AdShowed"), 0u);
    }
}

TEST(AdsManager, ASuccessfulLoadStartsTheRetriesOverFromOneSecond) {
    ServiceAssets assets;
    assets.config = R"({"advertising": {"enabled": false}})";
    ServiceSession g("Ads Menu", assets);
    Session& s = *g.s;
    AdsManager& ads = *AdsManager::AdInstance(s.runtime());
    s.wait(5);  // failed at 0.3 and 1.6; the next try is at 3.6 and fails at 3.9
    EXPECT_EQ(ads.retryDelay, 8);
    ServiceConfig on = s.runtime().services().config();
    on.adsEnabled = true;
    s.runtime().services().setConfig(on);
    s.wait(4);  // tried at 7.9, loaded
    EXPECT_TRUE(ads.adLoaded);
    EXPECT_EQ(ads.retryDelay, AdsManager::kFirstRetryDelay);
    ServiceConfig off = on;
    off.adsEnabled = false;
    s.runtime().services().setConfig(off);
    s.wait(3);     // the splash is long gone
    ads.showAd();  // shown; its close loads a fresh one, which fails
    s.wait(0.1);
    s.tap(HouseAds::kCloseButton);
    s.wait(3);
    EXPECT_FALSE(ads.adLoaded);
    std::vector<double> loads = g.adCallTimes("load");
    ASSERT_GE(loads.size(), 2u);
    EXPECT_NEAR(loads.back() - loads[loads.size() - 2], HouseAds::kLoadLatency + 1, 0.05);
}

}  // namespace
}  // namespace test
