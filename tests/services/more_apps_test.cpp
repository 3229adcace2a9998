// The store link: reported, then the store page from the configuration opened, web pages only.
#include "services/more_apps.hpp"

#include "service_scenes.hpp"

namespace test {
namespace {

TEST(MoreApps, ReportsAndOpensTheConfiguredStorePageOnlyIfItIsAWebAddress) {
    struct Case {
        const char* config;
        const char* opened;  // empty: refused
        // Set only for refused cases, and read only for them; a new refused case must give its
        // text, as a null pointer cannot be compared with a string.
        const char* log;
    };
    // The developer id is percent-encoded: "me & you" becomes me%20%26%20you, since a bare & would
    // begin another query parameter. The slash ending the configured address is not doubled before
    // the store path.
    const Case cases[] = {
        {"", "https://play.google.com/store/apps/dev?id=Pip%20and%20Pawn", nullptr},
        {R"({"store": {"webAddress": "http://store.example/", "developerId": "me & you"}})",
         "http://store.example/store/apps/dev?id=me%20%26%20you", nullptr},
        {R"({"store": {"webAddress": "file:///home"}})", "",
         "MoreApps: the store address \"file:///home\" is not an http or https address; nothing opened"},
        {R"({"store": {"webAddress": "javascript:alert(1)//"}})", "",
         "MoreApps: the store address \"javascript:alert(1)//\" is not an http or https address; nothing "
         "opened"},
    };
    for (const Case& c : cases) {
        ServiceAssets assets;
        assets.config = c.config;
        ServiceSession g("Ads Menu", assets);
        Session& s = *g.s;
        s.wait(HouseAds::kSplashSeconds + 0.1);
        ASSERT_TRUE(s.tap("MorePlaystoreApps")) << c.config;
        // Checked before the cases part, so the event is expected even when the address is
        // refused.
        EXPECT_EQ(s.eventNames().back(), "MoreApps_Selected") << c.config;
        auto opens = s.records("open");
        // Tests the first character: an empty text starts with the terminating zero and so selects
        // the refused branch.
        if (*c.opened) {
            ASSERT_EQ(opens.size(), 1u) << c.config;
            EXPECT_EQ(opens[0]["url"], c.opened);
        } else {
            EXPECT_TRUE(opens.empty()) << c.config;
            EXPECT_EQ(s.logs().back(), c.log);
        }
    }
}

}  // namespace
}  // namespace test
