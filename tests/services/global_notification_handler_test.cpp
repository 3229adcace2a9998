// The push-message handler: what an arriving message puts in the developer log, and its data
// reported as "NotificationLaunch"; handlers there while the scene is.
#include "services/global_notification_handler.hpp"

#include <filesystem>
#include <fstream>

#include "service_scenes.hpp"

namespace test {
namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

// The log lines from "Received a new message" on.
Strings messageLines(Session& s) {
    Strings all = s.logs(), out;
    // Once set, the flag stays set, so every later line is returned, whoever logged it. A stray
    // line after the message therefore fails an exact comparison. Without a message the result is
    // empty.
    bool on = false;
    for (auto& l : all) {
        on = on || l == "Received a new message";
        if (on) out.push_back(l);
    }
    return out;
}

void drop(Session& s, const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is written and closed when this statement ends,
    // before the caller's next wait runs a frame. A failed open goes unreported here, so the inbox
    // folder must already exist.
    std::ofstream(s.dataDir() + "/push/inbox/" + name) << text;
}

TEST(GlobalNotificationHandler, LogsEachMessageAndReportsItsDataPairs) {
    struct Case {
        const char* what;
        const char* scene;
        const char* message;
        Strings lines;
        json reported;  // the NotificationLaunch parameters; null: nothing reported
    };
    // Empty texts are treated differently by place: an empty "from" gives no log line, while an
    // empty data value is still logged as "  k: " and reported as ["k",""]. Pairs keep the
    // message's order, so z comes before k.
    const Case cases[] = {
        {"two data pairs",
         "Ads Menu",
         R"({"from": "sender-1", "data": {"a": "1", "b": "2"}})",
         {"Received a new message", "from: sender-1", "data:", "  a: 1", "  b: 2"},
         json::parse(R"([["a","1"],["b","2"]])")},
        {"a notification without data",
         "Ads Menu",
         R"({"notification": {"title": "Tonight", "body": "Play a match"}})",
         {"Received a new message", "title: Tonight", "body: Play a match"},
         nullptr},
        {"everything, empty sender",
         "Ads Menu",
         R"({"notification": {"title": "T", "body": "B", "android": {"channel_id": "news"}},
             "from": "", "link": "https://example.org/page", "data": {"z": "9", "k": ""}})",
         {"Received a new message", "title: T", "body: B", "android channel_id: news",
          "link: https://example.org/page", "data:", "  z: 9", "  k: "},
         json::parse(R"([["z","9"],["k",""]])")},
        {"an empty message", "Ads Menu", "{}", {"Received a new message"}, nullptr},
        {"no analytics wrapper",
         "Push Only",
         R"({"data": {"a": "1"}})",
         {"Received a new message", "data:", "  a: 1"},
         nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets its own session, so the log and the records hold one message at most.
        ServiceSession g(c.scene);
        Session& s = *g.s;
        drop(s, "m.json", c.message);
        // The inbox is looked at on a one-second beat, so 1.1 seconds takes in the first look.
        s.wait(1.1);
        EXPECT_EQ(messageLines(s), c.lines) << c.what;
        auto sent = eventsNamed(s.records(), "NotificationLaunch");
        // Null covers two situations: a message with no data pairs, and a scene with no analytics
        // wrapper, where the data is logged but no event follows.
        if (c.reported.is_null()) {
            EXPECT_TRUE(sent.empty()) << c.what;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.what;
            EXPECT_EQ(sent[0], c.reported) << c.what;
        }
    }
}

TEST(GlobalNotificationHandler, RegistersAtEachSceneStartAndLetsGoWhenTheSceneDoes) {
    ServiceSession g("Ads Menu");
    Session& s = *g.s;
    s.wait(0.1);
    EXPECT_EQ(s.logs(), (Strings{"Enabling data collection.", "Set user properties.",
                                 "Firebase Messaging Initialized", "Received Registration Token"}));
    std::string token;
    std::ifstream(s.dataDir() + "/push/token") >> token;
    EXPECT_EQ(token.size(), 64u);
    // The log says that a token was received, but the token's text must not appear anywhere in the
    // transcript.
    EXPECT_EQ(s.transcriptText().find(token), std::string::npos);

    // A scene without the handler takes no message; the next one with it does.
    g.load("Quiet");
    drop(s, "m.json", R"({"data": {"a": "1"}})");
    // Three seconds span several beats of the inbox, so the file is still there because the scene
    // has no handler, not because no look was due.
    s.wait(3);
    EXPECT_TRUE(std::filesystem::exists(s.dataDir() + "/push/inbox/m.json"));
    g.load("Ads Board");
    s.wait(1.1);
    EXPECT_FALSE(std::filesystem::exists(s.dataDir() + "/push/inbox/m.json"));
    EXPECT_EQ(eventsNamed(s.records(), "NotificationLaunch").size(), 1u);
    Strings logs = s.logs();
    // The handler starts in "Ads Menu" and again in "Ads Board", which gives two initialisation
    // lines. The token line comes once for the whole session, and the topic list still has a
    // single entry after both starts.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Firebase Messaging Initialized"), 2);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Received Registration Token"), 1);
    EXPECT_EQ(s.runtime().services().push().topics(), (Strings{"Ludo"}));
}

TEST(GlobalNotificationHandler, MalformedFilesAreRejectedWhileTheGamePlaysOn) {
    ServiceSession g("Ads Menu");
    Session& s = *g.s;
    // Both files are in the inbox before the wait, so the one event counted below shows that the
    // bad file does not keep the good one from being handled.
    drop(s, "bad.json", "{\"data\": ");
    drop(s, "good.json", R"({"data": {"a": "1"}})");
    s.wait(1.1);
    Strings logs = s.logs();
    // The line is searched for rather than compared with the whole log, since the start-up and the
    // good message log lines as well.
    EXPECT_NE(std::find(logs.begin(), logs.end(), "push: rejected 'bad.json': not valid JSON"), logs.end());
    EXPECT_TRUE(std::filesystem::exists(s.dataDir() + "/push/rejected/bad.json"));
    EXPECT_EQ(eventsNamed(s.records(), "NotificationLaunch").size(), 1u);
}

}  // namespace
}  // namespace test
