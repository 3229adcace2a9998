// The services in the real game: the menu and board scenes, their advertising manager and push
// handlers, the autoplayer closing an interstitial, and a game without advertisements.
#include <filesystem>
#include <fstream>

#include "platform/services/house_ads.hpp"
#include "platform/services/service_config.hpp"
#include "services/ads_manager.hpp"
#include "support/session.hpp"

namespace test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// std::count answers a signed number; the cast lets it be compared with unsigned literals such as
// 1u.
std::size_t count(const Strings& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// From the menu into a two-player match between friends.
void startMatch(Session& s, bool computer = false) {
    // Each mode has its own pair of buttons. A tap that answers false is reported here, and the
    // test goes on.
    EXPECT_TRUE(s.tap(computer ? "vsAISelect" : "vsFriendsSelect"));
    EXPECT_TRUE(s.tap(computer ? "two_player_AI" : "two_player"));
    s.wait(1.0 / 60);
    EXPECT_EQ(s.runtime().sceneName(), "Ludo");
}

void backToMenu(Session& s) {
    s.runtime().loadScene("Main Menu");
    s.wait(1.0 / 60);
    EXPECT_EQ(s.runtime().sceneName(), "Main Menu");
}

// Three rounds visit the menu three times, counting the start, and the board three times. The
// splash must come once in all, the banner once per board.
TEST(ServicesGame, OneSplashPerProcessABannerAtEveryBoardStartAndTheBackKeyEverywhere) {
    Session s;
    s.tap(HouseAds::kSplash);
    for (int round = 0; round < 3; ++round) {
        startMatch(s);
        s.back();
        // The last round stays on the board, where the banner is looked up below.
        if (round < 2) backToMenu(s);
    }
    Strings events = s.eventNames();
    EXPECT_EQ(count(events, "AdSplash"), 1u);
    EXPECT_EQ(count(events, "AdBanner"), 3u);
    EXPECT_EQ(count(events, "AdBackPress"), 3u);
    std::vector<json> splash, banners;
    for (auto& r : s.records("ad")) {
        if (r["call"] == "splash") splash.push_back(r);
        if (r["call"] == "banner") banners.push_back(r);
    }
    EXPECT_EQ(splash.size(), 1u);
    ASSERT_EQ(banners.size(), 3u);
    for (auto& b : banners) {
        EXPECT_EQ(b["position"], "bottom");
        EXPECT_EQ(b["tag"], "LudoBanner");
    }
    // Drawn on the board below everything the board shows, above nothing it needs.
    SceneObject* banner = s.runtime().find(HouseAds::kBanner);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->activeInHierarchy());
    // The position is the centre, so taking off half the height gives the banner's top edge; y
    // grows downwards.
    EXPECT_GT(banner->position().y - banner->size.h / 2, 850);
    int managers = 0;
    // The list may still hold destroyed objects, so they are passed over. Coming back to the menu
    // must not leave a second manager.
    for (SceneObject* o : s.runtime().objects())
        if (!o->destroyed && o->getComponent<AdsManager>()) ++managers;
    EXPECT_EQ(managers, 1);
}

TEST(ServicesGame, AutoplayClosesAnInterstitialWithItsCloseButtonAfterTheUsualPause) {
    Session::Options o;
    o.autoplay = true;
    o.seed = 7;
    Session s(o);
    s.tap(HouseAds::kSplash);
    s.wait(0.5);
    startMatch(s, /*computer=*/true);
    s.wait(3);
    ASSERT_TRUE(AdsManager::AdInstance(s.runtime())->adLoaded);
    AdsManager::AdInstance(s.runtime())->showAd();  // as the board does when its exit question opens
    const double shownAt = s.runtime().now();
    s.wait(2);
    double closedAt = -1;
    for (auto& r : s.records("event"))
        if (r["name"] == "AdClosed") closedAt = r["t"];
    EXPECT_NEAR(closedAt - shownAt, 0.5, 2.0 / 60);
    EXPECT_TRUE(s.records("tap-ignored").empty());
    // The match goes on.
    json before = s.state();
    s.wait(20);
    EXPECT_NE(s.state()["steps"], before["steps"]);
}

TEST(ServicesGame, WithoutAdvertisementsLoadsAreRetriedLaterAndLaterAndTheGamePlaysOn) {
    Session::Options o;
    o.autoplay = true;
    o.seed = 3;
    Session s(o);
    ServiceConfig off = s.runtime().services().config();
    off.adsEnabled = false;
    s.runtime().services().setConfig(off);  // before the first load answers (the splash is up)
    s.tap(HouseAds::kSplash);
    s.wait(0.1);
    startMatch(s, /*computer=*/true);
    json first = s.state();
    s.wait(200);
    AdsManager::AdInstance(s.runtime())->showAd();
    s.wait(0.1);

    std::vector<double> loads;
    for (auto& r : s.records("ad"))
        if (r["call"] == "load") loads.push_back(r["t"]);
    ASSERT_GE(loads.size(), 8u);
    const double delays[] = {1, 2, 4, 8, 16, 32, 60};
    for (std::size_t i = 0; i < std::size(delays); ++i)
        EXPECT_NEAR(loads[i + 1] - loads[i], HouseAds::kLoadLatency + delays[i], 1.0 / 60) << i;
    Strings events = s.eventNames();
    EXPECT_EQ(count(events, "AdShowCalled"), 1u);
    EXPECT_EQ(count(events, "AdShowed"), 0u);
    for (auto& r : s.records("ad")) EXPECT_NE(r["call"], "show");
    EXPECT_NE(s.state()["steps"], first["steps"]);
}

TEST(ServicesGame, PushMessagesAreHandledOnTheBoardToo) {
    Session s;
    s.tap(HouseAds::kSplash);
    startMatch(s);
    // A stream makes no folders, so this relies on the running session having made push/inbox. The
    // file is closed before the wait begins.
    std::ofstream(s.dataDir() + "/push/inbox/m.json") << R"({"data": {"a": "1", "b": "2"}})";
    s.wait(1.1);
    auto sent = eventsNamed(s.records(), "NotificationLaunch");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], json::parse(R"([["a","1"],["b","2"]])"));
    Strings logs = s.logs();
    EXPECT_EQ(count(logs, "Firebase Messaging Initialized"), 2u);  // the menu's, then the board's
}

}  // namespace
}  // namespace test
