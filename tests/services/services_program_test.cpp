// The services as `ludo --headless` shows them with the real scenes: the transcript's `ad`,
// `open`, `log` and `event` records.
#include <filesystem>
#include <fstream>

#include "support/session.hpp"

namespace test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// Reads one JSON record a line. A line that is not JSON throws, so stray text on standard output
// fails the test.
std::vector<json> parse(const std::string& out) {
    std::vector<json> records;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) records.push_back(json::parse(line));
    return records;
}

// Gathers one field from the records of one kind, in transcript order. The records are const, so a
// missing field is not created: every record of that kind must have it.
Strings of(const std::vector<json>& records, const std::string& kind, const std::string& field) {
    Strings out;
    for (auto& r : records)
        if (r["kind"] == kind) out.push_back(r[field]);
    return out;
}

TEST(ServicesProgram, TheMenuShowsTheSplashOnceHandsOverTheBackKeyAndOpensTheStorePage) {
    TempDir data;
    // The script's first tap falls on the splash, and the 2.5 seconds then let the splash go by
    // itself. One back press comes before the store button and one after it.
    auto r = runLudo({"--headless", "--data-dir", data.path(), "--seed", "1"},
                     "tap vsFriendsSelect\nwait 2.5\nback\ntap MorePlaystoreApps\nback\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto records = parse(r.out);
    // The first tap met the splash; once it had gone, the back key on the first screen still
    // reached the advertising library.
    EXPECT_EQ(of(records, "tap-ignored", "name"), Strings{"vsFriendsSelect"});
    // The whole list is compared, so the order counts: the load follows the splash, and both back
    // presses follow the load.
    EXPECT_EQ(of(records, "ad", "call"), (Strings{"splash", "load", "back", "back"}));
    Strings events = of(records, "event", "name");
    EXPECT_EQ(std::count(events.begin(), events.end(), "AdSplash"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "AdBackPress"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "MoreApps_Selected"), 1);
    EXPECT_EQ(of(records, "open", "url"),
              Strings{"https://play.google.com/store/apps/dev?id=Pip%20and%20Pawn"});
    // Neither back press nor the store button has left the first screen.
    EXPECT_EQ(records.back()["screen"], "first");
}

TEST(ServicesProgram, PushMessagesFromTheInboxAreLoggedReportedOrRejectedWhileTheGamePlaysOn) {
    TempDir data;
    // Made before the program starts, because the streams below do not create folders.
    std::filesystem::create_directories(data.file("push/inbox"));
    // Writes a message and sets its age: `at` 1 makes it 99 seconds old, `at` 4 makes it 96. The
    // files thus have distinct times in a known order, however quickly they are written.
    auto drop = [&](const std::string& name, const std::string& text, int at) {
        std::ofstream(data.file("push/inbox/" + name)) << text;
        std::filesystem::last_write_time(
            data.file("push/inbox/" + name),
            std::filesystem::file_time_type::clock::now() - std::chrono::seconds(100 - at));
    };
    drop("1.json", R"({"from": "sender-1", "data": {"a": "1", "b": "2"}})", 1);
    drop("2.json", R"({"notification": {"title": "Tonight", "body": "Play a match"}, "from": ""})", 2);
    drop("3.json", R"({"data": [1]})", 3);
    drop("4.json", "not json", 4);
    // The wait comes before the splash is tapped away, so the messages are read while it may still
    // be up. The friends screen at the end shows that the rejected ones did not stop the game.
    auto r = runLudo({"--headless", "--data-dir", data.path(), "--seed", "1"},
                     "wait 1.5\ntap AdSplash\ntap vsFriendsSelect\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto records = parse(r.out);
    Strings logs = of(records, "log", "text");
    // Skips what start-up logged. If no message was logged the list is empty and the comparison
    // below fails.
    Strings fromFirst(std::find(logs.begin(), logs.end(), "Received a new message"), logs.end());
    // The second message has an empty sender and gets no "from:" line. The two bad files are named
    // with their reasons, and the reading goes on after the first of them.
    EXPECT_EQ(fromFirst, (Strings{"Received a new message", "from: sender-1", "data:", "  a: 1", "  b: 2",
                                  "Received a new message", "title: Tonight", "body: Play a match",
                                  "push: rejected '3.json': 'data' is not an object",
                                  "push: rejected '4.json': not valid JSON"}));
    std::vector<json> launches;
    for (auto& rec : records)
        if (rec["kind"] == "event" && rec["name"] == "NotificationLaunch") launches.push_back(rec["params"]);
    // Only the first message carries a data object; the notification without data is logged but
    // launches nothing.
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0], json::parse(R"([["a","1"],["b","2"]])"));
    EXPECT_TRUE(std::filesystem::exists(data.file("push/rejected/3.json")));
    EXPECT_TRUE(std::filesystem::exists(data.file("push/rejected/4.json")));
    // Accepted messages leave the inbox as well, though only the rejected ones are looked for in
    // push/rejected.
    EXPECT_TRUE(std::filesystem::is_empty(data.file("push/inbox")));
    EXPECT_EQ(records.back()["screen"], "friends");
    // The registration token is kept, and appears nowhere in the transcript.
    std::string token;
    std::ifstream(data.file("push/token")) >> token;
    // Shows that a token was really read before the transcript is searched for it.
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(r.out.find(token), std::string::npos);
    EXPECT_EQ(r.err.find(token), std::string::npos);
}

}  // namespace
}  // namespace test
