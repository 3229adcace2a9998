#include "platform/services/push_client.hpp"
#include "platform/services/service_config.hpp"
#include "platform/services/services.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "services_fixture.hpp"

namespace fs = std::filesystem;

namespace test {
namespace {

class PushClientTest : public ::testing::Test {
protected:
    PushClientTest() {
        inbox = s.dataDir() + "/push/inbox";
        rejected = s.dataDir() + "/push/rejected";
    }
    void listen() {
        s.rt->services().push().addMessageReceived([this](const PushMessage& m) { got.push_back(m); });
    }
    // Drops a message file modified `at` seconds after a fixed moment.
    void drop(const std::string& name, const std::string& text, int at = 0) {
        std::ofstream(inbox + "/" + name) << text;
        fs::last_write_time(inbox + "/" + name, epoch + std::chrono::seconds(at));
    }
    std::vector<std::string> files(const std::string& dir) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    ServicesRuntime s;
    const fs::file_time_type epoch = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::string inbox, rejected;
    std::vector<PushMessage> got;
};

TEST_F(PushClientTest, HandsEachMessageOverOldestFirstAboutOnceASecondAndRemovesIt) {
    listen();
    drop("a.json", R"({"from": "third"})", 30);
    drop("c.json", R"({"from": "second"})", 10);
    drop("b.json", R"({"from": "first"})", 10);  // as old as c: by name
    s.runTo(0.9);
    EXPECT_TRUE(got.empty());
    s.runTo(1.05);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].from, "first");
    EXPECT_EQ(got[1].from, "second");
    EXPECT_EQ(got[2].from, "third");
    EXPECT_TRUE(files(inbox).empty());

    drop("later.json", R"({"data": {"k": "v"}})");
    s.runTo(1.9);
    EXPECT_EQ(got.size(), 3u);
    s.runTo(2.05);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].data[0].second, "v");
}

// Between looks the client only glances at the inbox folder itself once it has been quiet for a
// moment: a message dropped into a long-quiet folder still arrives at the next second.
TEST_F(PushClientTest, AMessageDroppedIntoAQuietInboxStillArrivesAtTheNextSecond) {
    listen();
    s.runTo(1.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the folder's last change is old now
    s.runTo(2.05);
    s.runTo(3.05);
    EXPECT_TRUE(got.empty());
    drop("late.json", R"({"from": "late"})");
    s.runTo(3.9);
    EXPECT_TRUE(got.empty());
    s.runTo(4.05);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "late");
    // And the folder's own changes (the file removed) do not hide the next one.
    drop("later.json", R"({"from": "later"})");
    s.runTo(5.05);
    ASSERT_EQ(got.size(), 2u);
    // A new push folder in the place of the quiet one (the old inbox itself untouched): its
    // message still arrives, within seconds.
    s.runTo(6.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    s.runTo(7.05);
    const std::string push = s.dataDir() + "/push";
    fs::rename(push, push + ".old");
    fs::create_directories(inbox);
    drop("replaced.json", R"({"from": "replaced"})");
    s.runTo(25.05);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].from, "replaced");
}

TEST_F(PushClientTest, WhatIsNotAMessageGoesToRejectedWithOneLineAndTheRestIsStillHandled) {
    s.rt->services().push();
    std::ofstream(s.dataDir() + "/outside.json") << R"({"from": "must not be read"})";
    drop("bad.json", "{\"from\": ", 1);
    drop("type.json", R"({"data": {"a": 1}})", 2);
    drop("big.json", "{\"from\": \"" + std::string(64 * 1024, 'x') + "\"}", 3);
    drop("good.json", R"({"from": "fine"})", 4);
    fs::create_directory(inbox + "/folder");
    fs::create_symlink(s.dataDir() + "/outside.json", inbox + "/link.json");
    ASSERT_EQ(::mkfifo((inbox + "/pipe").c_str(), 0600), 0);
    drop("odd\nname.json", "nope", 5);
    drop("bad.json.2", "", 6);  // already a rejected file of this name below
    fs::create_directories(rejected);
    std::ofstream(rejected + "/bad.json") << "earlier";
    listen();
    s.runTo(1.05);

    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "fine");
    EXPECT_TRUE(files(inbox).empty());
    EXPECT_EQ(files(rejected),
              (std::vector<std::string>{"bad.json", "bad.json.2", "bad.json.2.2", "big.json", "folder",
                                        "link.json", "odd\nname.json", "pipe", "type.json"}));
    // The link was moved, not followed: what it pointed at is untouched.
    EXPECT_TRUE(fs::is_symlink(rejected + "/link.json"));
    EXPECT_TRUE(fs::exists(s.dataDir() + "/outside.json"));
    std::sort(s.logs.begin(), s.logs.end());
    EXPECT_EQ(s.logs, (std::vector<std::string>{
                          "push: rejected 'bad.json': not valid JSON",
                          "push: rejected 'bad.json.2': not valid JSON",
                          "push: rejected 'big.json': larger than 64 KiB",
                          "push: rejected 'folder': not a regular file",
                          "push: rejected 'link.json': a symbolic link, not a regular file",
                          "push: rejected 'odd?name.json': not valid JSON",
                          "push: rejected 'pipe': not a regular file",
                          "push: rejected 'type.json': the value of data key 'a' is not a text",
                      }));
    // And it keeps going.
    drop("next.json", "{}");
    s.runTo(2.05);
    EXPECT_EQ(got.size(), 2u);
}

// The folders are made on the first run on a data folder; one for rejected files that went
// missing since is made again when a file is to be moved there.
TEST_F(PushClientTest, AMissingFolderForRejectedFilesIsMadeAgainWhenNeeded) {
    listen();
    fs::remove(rejected);
    ServicesRuntime again(LUDO_SOURCE_ASSETS, s.dataDir());
    std::vector<PushMessage> gotAgain;
    again.rt->services().push().addMessageReceived([&](const PushMessage& m) { gotAgain.push_back(m); });
    EXPECT_FALSE(fs::exists(rejected)) << "not made before it is needed";
    drop("bad.json", "not json");
    drop("good.json", R"({"from": "fine"})", 1);
    again.runTo(1.05);
    ASSERT_EQ(gotAgain.size(), 1u);
    EXPECT_EQ(files(rejected), std::vector<std::string>{"bad.json"});
    EXPECT_TRUE(files(inbox).empty());
}

TEST_F(PushClientTest, NothingIsTakenWhileNobodyListensOrWhileAFileIsStillBeingWritten) {
    auto& push = s.rt->services().push();
    drop("waiting.json", "{}");
    drop(".incoming.json", "{\"from\":");
    s.runTo(3);
    EXPECT_EQ(files(inbox), (std::vector<std::string>{".incoming.json", "waiting.json"}));
    auto id = push.addMessageReceived([this](const PushMessage& m) { got.push_back(m); });
    s.runTo(4.05);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(files(inbox), (std::vector<std::string>{".incoming.json"}));
    push.removeMessageReceived(id);
    drop("after.json", "{}");
    s.runTo(6);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_TRUE(s.logs.empty());
}

TEST_F(PushClientTest, TheTokenIsMadeOnceKeptForTheOwnerAloneHandedOverAndNeverWritten) {
    std::vector<std::string> tokens;
    s.rt->services().push().addTokenReceived([&](const std::string& t) { tokens.push_back(t); });
    EXPECT_TRUE(tokens.empty());  // not inside the call
    s.frames(1);
    ASSERT_EQ(tokens.size(), 1u);
    const std::string token = tokens[0];
    EXPECT_EQ(token.size(), 64u);
    // A later handler of the same process is not registered again.
    s.rt->services().push().addTokenReceived([&](const std::string& t) { tokens.push_back(t); });
    s.runTo(2);
    EXPECT_EQ(tokens.size(), 1u);

    struct stat st {};
    ASSERT_EQ(::lstat((s.dataDir() + "/push/token").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(s.transcript().find(token), std::string::npos);
    for (auto& l : s.logs) EXPECT_EQ(l.find(token), std::string::npos);

    // The next run of the game on this folder has the same token.
    ServicesRuntime again(LUDO_SOURCE_ASSETS, s.dataDir());
    std::string second;
    again.rt->services().push().addTokenReceived([&](const std::string& t) { second = t; });
    again.frames(1);
    EXPECT_EQ(second, token);
    // Another installation does not.
    ServicesRuntime other;
    std::string third;
    other.rt->services().push().addTokenReceived([&](const std::string& t) { third = t; });
    other.frames(1);
    EXPECT_EQ(third.size(), 64u);
    EXPECT_NE(third, token);
}

TEST_F(PushClientTest, TopicSubscriptionsAreKept) {
    s.rt->services().push().subscribe("Ludo");
    s.rt->services().push().subscribe("Ludo");
    s.rt->services().push().subscribe("news-2");
    s.rt->services().push().subscribe("bad topic/../x");
    EXPECT_EQ(s.rt->services().push().topics(), (std::vector<std::string>{"Ludo", "news-2"}));
    ASSERT_EQ(s.logs.size(), 1u);
    EXPECT_EQ(s.logs[0],
              "push: refused to subscribe to 'bad topic/../x': not a topic name (letters, digits and -_.~%)");
    ServicesRuntime again(LUDO_SOURCE_ASSETS, s.dataDir());
    EXPECT_EQ(again.rt->services().push().topics(), (std::vector<std::string>{"Ludo", "news-2"}));
}

// A runtime and its services as the web page has them: no data folder.
struct PageRuntime {
    QuietHost host;
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>(RuntimeOptions{LUDO_SOURCE_ASSETS, 1}, host);
    Services services{*rt};
    PageRuntime() {
        rt->setServices(&services);
        rt->devLog().toStderr = false;
    }
    ~PageRuntime() { rt.reset(); }  // before the services it uses, as a session lets go of them
};

// The web page has no data folder: there is no inbox to look at, so nothing falls due each
// second for it, and a page waiting for a tap can sleep until the tap.
TEST(PushClientWithoutADataFolder, LooksAtNothingAndWakesNothing) {
    PageRuntime page;
    page.services.push();
    for (int frame = 1; frame <= 180; ++frame) page.rt->runFrame(frame / 60.0);
    EXPECT_EQ(page.rt->nextDue(), std::numeric_limits<double>::infinity());
}

// The page's messages come from the browser's push service: each is looked for a second after
// it came (again each second while nobody listens), and then nothing is due again.
TEST(PushClientWithoutADataFolder, AHandedOverMessageArrivesASecondLaterAndThenNothingIsDue) {
    PageRuntime page;
    Runtime* rt = page.rt.get();
    PushClient& client = page.services.push();
    std::vector<std::string> from;
    int frame = 0;
    auto runTo = [&](double t) {
        while ((frame + 1) / 60.0 <= t + 1e-9) rt->runFrame(++frame / 60.0);
    };
    runTo(0.5);
    client.receive(R"({"from": "unheard"})");
    runTo(2.6);
    EXPECT_LT(rt->nextDue(), 4.0) << "still looked for while nobody listens";
    client.addMessageReceived([&](const PushMessage& m) { from.push_back(m.from); });
    runTo(3.6);
    EXPECT_EQ(from, std::vector<std::string>{"unheard"});
    client.receive(R"({"from": "heard"})");
    runTo(4.5);
    EXPECT_EQ(from.size(), 1u) << "not before a second has passed";
    runTo(4.7);
    EXPECT_EQ(from, (std::vector<std::string>{"unheard", "heard"}));
    runTo(8);
    EXPECT_EQ(rt->nextDue(), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace test

namespace test {
namespace {

// A platform push service as the web build's browser subscription is: it is asked for the token
// and answers later, and hears of each topic.
struct FakeService : PushService {
    std::vector<std::string> keys, topics;
    PushClient* asker = nullptr;
    void requestToken(PushClient& client, const std::string& serverKey) override {
        asker = &client;
        keys.push_back(serverKey);
    }
    void subscribed(const std::string& topic) override { topics.push_back(topic); }
};

class PushServiceTest : public ::testing::Test {
protected:
    PushServiceTest() { s.host().service = &service; }
    FakeService service;
    ServicesRuntime s;
    std::vector<PushMessage> got;
};

TEST_F(PushServiceTest, HandedOverMessagesArriveAtTheNextSecondOnlyToAListenerAndBadOnesAreOneLine) {
    PushClient& client = s.rt->services().push();
    client.receive(R"({"from": "early", "data": {"a": "1"}})");
    s.runTo(2.05);
    EXPECT_TRUE(got.empty()) << "kept until someone listens";
    client.addMessageReceived([&](const PushMessage& m) { got.push_back(m); });
    s.runTo(2.9);
    EXPECT_TRUE(got.empty());
    s.runTo(3.05);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "early");

    struct Bad {
        std::string text;
        const char* line;
    };
    const Bad bad[] = {
        {"not json", "push: dropped a message that is not a push message: not valid JSON"},
        {"[1]", "push: dropped a message that is not a push message: not a JSON object"},
        {R"({"data": {"k": 1}})",
         "push: dropped a message that is not a push message: the value of data key 'k' is not a text"},
        {"{\"from\": \"" + std::string(PushClient::kMaxMessageSize, 'x') + "\"}",
         "push: dropped a message that is not a push message: larger than 64 KiB"},
    };
    for (const Bad& b : bad) {
        s.logs.clear();
        client.receive(b.text);
        EXPECT_EQ(s.logs, std::vector<std::string>{b.line});
    }
    client.receive(R"({"from": "later"})");
    s.runTo(4.05);
    ASSERT_EQ(got.size(), 2u) << "only the good one";
    EXPECT_EQ(got[1].from, "later");
}

TEST_F(PushServiceTest, TheTokenComesFromTheServiceWithTheConfiguredKeyAndTopicsReachIt) {
    PushClient& client = s.rt->services().push();
    std::vector<std::string> tokens;
    client.addTokenReceived([&](const std::string& t) { tokens.push_back(t); });
    client.subscribe("Ludo");
    client.subscribe("Ludo");
    s.frames(2);
    ASSERT_EQ(service.keys.size(), 1u);
    EXPECT_EQ(service.keys[0], s.rt->services().config().pushServerKey);
    EXPECT_TRUE(tokens.empty()) << "nothing made up while the service is asked";
    EXPECT_FALSE(std::filesystem::exists(s.dataDir() + "/push/token"));
    service.asker->tokenArrived("https://push.example/endpoint/1");
    EXPECT_EQ(tokens, std::vector<std::string>{"https://push.example/endpoint/1"});
    EXPECT_EQ(service.topics, std::vector<std::string>{"Ludo"});
}

}  // namespace
}  // namespace test
