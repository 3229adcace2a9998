/*
 * Drives the interstitial, splash and banner inside a running scene and checks what they draw,
 * which taps they take and what gets recorded. The fixture loads a scene with one button whose
 * hits are counted, so a tap that gets through a cover shows up as a number. An interstitial's
 * callbacks become an ordered list of texts, and the tests run frames or simulated time between a
 * call and the callback they look for. The last suite makes a new runtime for each case, to see
 * loads fail and nothing appear.
 */
#include "platform/services/house_ads.hpp"

#include <filesystem>
#include <fstream>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/draw_list.hpp"
#include "platform/services/service_config.hpp"
#include "services_fixture.hpp"

namespace test {
namespace {

// A scene with a button under where the advertisements go.
const char* kScene = R"({"scene": "Under", "objects": [
  {"id": "game", "name": "Game", "components": [{"type": "Counter"}]},
  {"name": "Play", "position": [270, 480], "size": [540, 960], "image": {"sprite": "menu_background"},
   "button": {"target": "game", "handler": "Hit"}}
]})";

class Counter : public Component {
public:
    // Static, so a test can read it without finding the instance the scene loader made. It also
    // outlives a test, which is why the fixture's constructor sets it back to zero.
    static inline int hits = 0;
    void Hit() { ++hits; }
    const OperationTable& operations() const override {
        static const OperationTable ops = {LUDO_OP(Counter, Hit)};
        return ops;
    }
};

// What an interstitial told, in order, with the time.
struct Heard {
    std::vector<std::string> said;
    // The callbacks hold this object's address and a reference to the runtime, so both must stay
    // in place while callbacks can still come. Listening to several ads mixes their texts in one
    // list, with nothing to tell which ad spoke.
    void listen(Interstitial& ad, Runtime& rt) {
        ad.onLoaded = [this, &rt] { said.push_back("loaded@" + std::to_string(rt.frameCount())); };
        ad.onLoadFailed = [this](const std::string& m) { said.push_back("failed: " + m); };
        ad.onShown = [this] { said.push_back("shown"); };
        ad.onClosed = [this] { said.push_back("closed"); };
        ad.onClicked = [this] { said.push_back("clicked"); };
        ad.onVideoCompleted = [this] { said.push_back("video"); };
    }
};

class HouseAdsTest : public ::testing::Test {
protected:
    explicit HouseAdsTest(std::string assets = LUDO_SOURCE_ASSETS) : s(assets) {
        Counter::hits = 0;
        // The scene text names the type Counter, so it has to be registered before the scene is
        // loaded.
        s.rt->registry().add<Counter>("Counter");
        std::string error;
        EXPECT_TRUE(s.rt->loadSceneFromText("Under", kScene, error)) << error;
        s.frames(1);
    }
    // A loaded interstitial.
    std::shared_ptr<Interstitial> loaded() {
        // Half a second of simulated time has to be longer than HouseAds::kLoadLatency, or the
        // expectation below fails. The caller must hold the returned pointer, since a dropped ad
        // reports nothing more.
        auto ad = s.rt->services().ads().createInterstitial();
        heard.listen(*ad, *s.rt);
        ad->load(InterstitialType::Automatic);
        s.runTo(s.rt->now() + 0.5);
        EXPECT_TRUE(ad->loaded());
        return ad;
    }
    // An object that was never made and one that is inactive both count as not shown, so this can
    // be asked before the first show().
    bool shown(const char* name) {
        SceneObject* o = s.rt->find(name);
        return o && o->activeInHierarchy();
    }

    ServicesRuntime s;
    Heard heard;
};

TEST_F(HouseAdsTest, LoadingAnswersAfterItsLatencyInALaterFrameNeverInsideTheCall) {
    auto ad = s.rt->services().ads().createInterstitial();
    heard.listen(*ad, *s.rt);
    std::uint64_t asked = s.rt->frameCount();
    ad->load(InterstitialType::Automatic);
    EXPECT_TRUE(heard.said.empty());
    // The two runs bracket the latency: this one stops 0.05 s short of it, the next ends about
    // 0.05 s past it.
    s.runTo(s.rt->now() + HouseAds::kLoadLatency - 0.05);
    EXPECT_TRUE(heard.said.empty());
    s.runTo(s.rt->now() + 0.1);
    ASSERT_EQ(heard.said.size(), 1u);
    EXPECT_GT(s.rt->frameCount(), asked);
    // rfind with position 0 can match at the start alone, so this is a prefix check and leaves the
    // frame number open.
    EXPECT_EQ(heard.said[0].rfind("loaded@", 0), 0u);
    EXPECT_EQ(s.adCalls(), (std::vector<std::string>{"load"}));
}

TEST_F(HouseAdsTest, AShownInterstitialCoversTheSceneAndOnlyItTakesTouchesAndTaps) {
    auto ad = loaded();
    EXPECT_FALSE(shown(HouseAds::kPicture));
    ASSERT_TRUE(ad->show());
    EXPECT_TRUE(shown(HouseAds::kPicture));
    EXPECT_TRUE(shown(HouseAds::kCloseButton));
    // Drawn last, so above the scene's full-screen picture, and touched first.
    EXPECT_EQ(s.rt->objects().back()->name, HouseAds::kCloseButton);
    DrawList drawn = buildDrawList(*s.rt);
    // The size is unsigned, so size() - 2 would wrap on a shorter list; the ASSERT ends the test
    // before that.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[drawn.size() - 2].sprite, "ads/interstitial");
    EXPECT_EQ(drawn.back().sprite, "ads/ad_close");
    EXPECT_FALSE(s.rt->tapByName("Play"));
    EXPECT_EQ(Counter::hits, 0);
    s.frames(1);
    EXPECT_EQ(heard.said.back(), "shown");

    // A touch on the picture is a click, which opens the maker's store page; the ad stays up.
    EXPECT_TRUE(s.rt->pressAt(270, 600));
    s.frames(1);
    EXPECT_EQ(heard.said.back(), "clicked");
    EXPECT_EQ(Counter::hits, 0);
    ASSERT_EQ(s.records("open").size(), 1u);
    EXPECT_EQ(s.records("open")[0]["url"], storePageAddress(s.rt->services().config()));
    EXPECT_TRUE(shown(HouseAds::kPicture));

    // The close button, top right, ends it; the scene takes touches again.
    EXPECT_TRUE(s.rt->pressAt(504, 36));
    // The picture is gone as soon as the press returns, while the closed callback is looked for
    // one frame later.
    EXPECT_FALSE(shown(HouseAds::kPicture));
    s.frames(1);
    EXPECT_EQ(heard.said.back(), "closed");
    EXPECT_TRUE(s.rt->tapByName("Play"));
    EXPECT_EQ(Counter::hits, 1);
    // Shown once: a closed interstitial cannot be shown again.
    EXPECT_FALSE(ad->show());
    // The refused second show() is recorded as well, so this list counts requests and not
    // successes.
    EXPECT_EQ(s.adCalls(), (std::vector<std::string>{"load", "show", "show"}));
    // The one ignored tap is the tap on Play made while the picture was up.
    EXPECT_EQ(s.records("tap-ignored").size(), 1u);
}

TEST_F(HouseAdsTest, ShowIsRefusedUntilLoadedAndWhileSomethingElseCovers) {
    auto early = s.rt->services().ads().createInterstitial();
    EXPECT_FALSE(early->show());  // never loaded
    early->load(InterstitialType::Automatic);
    EXPECT_FALSE(early->show());  // still loading
    auto first = loaded();
    auto second = loaded();
    ASSERT_TRUE(first->show());
    EXPECT_FALSE(second->show());  // one at a time
    // A refused show() does not use the ad up: it stays loaded and can be shown once the first one
    // is closed.
    EXPECT_TRUE(second->loaded());
    EXPECT_TRUE(s.rt->tapByName(HouseAds::kCloseButton));
    EXPECT_TRUE(second->show());
}

TEST_F(HouseAdsTest, TheBackKeyClosesItButNotThePressThatWasDownWhenItAppeared) {
    auto ad = loaded();
    ASSERT_TRUE(ad->show());
    s.back([&] { s.rt->services().ads().backPressed(); });
    EXPECT_FALSE(shown(HouseAds::kPicture));

    // Shown while the key is held (the board opens its exit question on that press): that
    // press's release leaves it up, the next press closes it.
    auto next = loaded();
    // The order carries this part: key down, show, a frame, key up, then backPressed. With the key
    // going down after show(), the same release would close the ad, as in the first half.
    s.rt->setBackKey(true, false);
    ASSERT_TRUE(next->show());
    s.frames(1);
    s.rt->setBackKey(false, true);
    s.rt->services().ads().backPressed();
    s.frames(1);
    EXPECT_TRUE(shown(HouseAds::kPicture));
    s.back([&] { s.rt->services().ads().backPressed(); });
    EXPECT_FALSE(shown(HouseAds::kPicture));
    s.frames(1);
    // Both ads write to the same list. The second ad's loaded and shown come after the first one's
    // closed, so a closed at the end is the second's.
    EXPECT_EQ(heard.said.back(), "closed");
}

TEST_F(HouseAdsTest, ADroppedInterstitialHearsNothingMore) {
    auto ad = s.rt->services().ads().createInterstitial();
    heard.listen(*ad, *s.rt);
    ad->load(InterstitialType::Automatic);
    // Lets go of the test's only reference while the load is still pending. Time then runs well
    // past the latency, so a load that still reported to the dropped ad would be heard.
    ad.reset();
    s.runTo(2);
    EXPECT_TRUE(heard.said.empty());
}

TEST_F(HouseAdsTest, TheSplashCoversOnceForAMomentAndCanBeTappedAway) {
    HouseAds& ads = s.rt->services().ads();
    ads.showSplash();
    EXPECT_TRUE(ads.coversScreen());
    EXPECT_FALSE(s.rt->tapByName("Play"));
    s.runTo(s.rt->now() + HouseAds::kSplashSeconds + 0.05);
    EXPECT_FALSE(ads.coversScreen());
    EXPECT_TRUE(s.rt->tapByName("Play"));
    // Once a process: a second request shows nothing.
    ads.showSplash();
    // The next test needs a splash too, on its own runtime. When both run in one process, the
    // "once" must therefore be kept per runtime and not in a static.
    EXPECT_FALSE(ads.coversScreen());
    EXPECT_EQ(s.adCalls(), (std::vector<std::string>{"splash", "splash"}));
}

TEST_F(HouseAdsTest, TheSplashGoesAtATap) {
    s.rt->services().ads().showSplash();
    EXPECT_TRUE(s.rt->tapByName(HouseAds::kSplash));
    EXPECT_FALSE(s.rt->services().ads().coversScreen());
    // The tap that removes the splash is used up by it and does not reach the button underneath.
    EXPECT_EQ(Counter::hits, 0);
}

TEST_F(HouseAdsTest, TheBannerIsAStripAtItsPositionShowingTheTagsPictureAcrossLoads) {
    struct Case {
        BannerPosition position;
        const char* name;
        float y;
    };
    // The y values are the centre of a strip 84 high on a screen 960 high: 84 / 2 = 42 at the top,
    // 960 - 42 = 918 at the bottom.
    for (const Case c : {Case{BannerPosition::Top, "top", 42}, Case{BannerPosition::Bottom, "bottom", 918}}) {
        s.rt->services().ads().showBanner(c.position, "LudoBanner");
        SceneObject* banner = s.rt->find(HouseAds::kBanner);
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->activeInHierarchy());
        EXPECT_EQ(banner->position().y, c.y) << c.name;
        EXPECT_EQ(banner->size.h, 84);
        EXPECT_EQ(banner->image->sprite, (Sprite{"LudoBanner", "ads"}));
        auto rec = s.records("ad").back();
        EXPECT_EQ(rec["call"], "banner");
        EXPECT_EQ(rec["position"], c.name);
        EXPECT_EQ(rec["tag"], "LudoBanner");
    }
    std::string error;
    ASSERT_TRUE(s.rt->loadSceneFromText("Under", kScene, error)) << error;
    ASSERT_NE(s.rt->find(HouseAds::kBanner), nullptr);
    // Last in the object list means drawn last, so the banner must be behind the newly loaded
    // scene's objects in this list to stay visible above them.
    EXPECT_EQ(s.rt->objects().back()->name, HouseAds::kBanner);
    // A tag without a picture (or naming a path) puts nothing up and says so.
    s.rt->services().ads().showBanner(BannerPosition::Top, "../sprites/board");
    EXPECT_EQ(s.logs.back(), "house ads: no banner picture for the placement tag");
}

// Off in the configuration, or without its pictures: loads fail (a moment later), and the
// splash and banner show nothing.
class HouseAdsUnavailable : public ::testing::Test {};

TEST_F(HouseAdsUnavailable, LoadsFailAndNothingShows) {
    TempDir noPictures;
    // The assets folder has its sprites folder, but an empty one, so the pictures are what is
    // missing.
    std::filesystem::create_directories(noPictures.path() + "/sprites");
    struct Case {
        const char* what;
        std::string assets;
        bool adsEnabled;
        const char* failure;
    };
    const Case cases[] = {
        {"switched off", LUDO_SOURCE_ASSETS, false, "failed: advertisements are switched off"},
        {"no pictures", noPictures.path(), true,
         "failed: no advertisement to show: its pictures are missing"},
    };
    for (const Case& c : cases) {
        // A runtime for each case keeps the configuration, the recorded texts and the once-only
        // splash of one case out of the next.
        ServicesRuntime s(c.assets);
        ServiceConfig config;
        config.adsEnabled = c.adsEnabled;
        s.rt->services().setConfig(config);
        Heard heard;
        auto ad = s.rt->services().ads().createInterstitial();
        heard.listen(*ad, *s.rt);
        ad->load(InterstitialType::Automatic);
        EXPECT_TRUE(heard.said.empty()) << c.what;
        s.runTo(1);
        EXPECT_EQ(heard.said, (std::vector<std::string>{c.failure})) << c.what;
        EXPECT_FALSE(ad->show()) << c.what;
        s.rt->services().ads().showSplash();
        s.rt->services().ads().showBanner(BannerPosition::Top, "LudoBanner");
        EXPECT_FALSE(s.rt->services().ads().coversScreen()) << c.what;
        SceneObject* banner = s.rt->find(HouseAds::kBanner);
        // Either outcome will do: no banner object at all, or one that is inactive.
        EXPECT_TRUE(!banner || !banner->activeInHierarchy()) << c.what;
        // A failed one may be loaded again.
        ad->load(InterstitialType::Automatic);
        s.runTo(2);
        // One more second has passed since the second load, so its failure is the second entry; a
        // load that was silently ignored would leave one.
        EXPECT_EQ(heard.said.size(), 2u) << c.what;
    }
}

}  // namespace
}  // namespace test
