// The analytics uploader on the game's clock, with a transport the test answers by hand: one
// request at a time, batches while events come, removal only on success, the pause after
// failures, and which collector addresses are taken.
#include "platform/services/analytics_upload.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/io/dev_log.hpp"
#include "platform/services/analytics_client.hpp"
#include "platform/services/analytics_queue.hpp"
#include "platform/services/service_config.hpp"
#include "services_fixture.hpp"

namespace {

// Keeps each posted body; the test says how the request ends.
struct HandTransport : AnalyticsTransport {
    struct Log {
        std::vector<std::string> bodies;
        std::vector<double> times;  // of each post, on the game's clock
        bool running = false;
        bool done = false;
        Result result;
    };
    HandTransport(Log& log, std::function<double()> now) : log_(log), now_(std::move(now)) {}
    void post(const std::string&, std::string body) override {
        EXPECT_FALSE(log_.running) << "a second request while one was out";
        log_.bodies.push_back(std::move(body));
        log_.times.push_back(now_());
        log_.running = true;
        log_.done = false;
    }
    bool finished() const override { return log_.done; }
    Result take() override {
        log_.running = log_.done = false;
        return log_.result;
    }
    bool waitFinished(std::chrono::milliseconds) override { return log_.done; }
    Log& log_;
    std::function<double()> now_;
};

class UploaderTest : public ::testing::Test {
protected:
    UploaderTest() {
        log.toStderr = false;
        log.listener = [this](std::string_view l) { logged.emplace_back(l); };
        uploader = std::make_unique<AnalyticsUploader>(
            queue, std::make_unique<HandTransport>(sent, [this] { return now; }), "http://127.0.0.1:9/events",
            "app-1", log, [this] { return now; });
    }
    void event(const std::string& name) { queue.push("{\"name\":\"" + name + "\"}"); }
    void answer(bool ok, long status = 200) {
        sent.result = {ok, ok ? status : status, ok ? "" : "it answered " + std::to_string(status)};
        sent.done = true;
    }
    // The steady look, once a second of the clock, up to `until`.
    void pollUntil(double until) {
        for (; now + 1 <= until + 1e-9;) {
            now += 1;
            if (uploader->due()) uploader->step();
        }
    }
    std::vector<std::string> namesIn(const std::string& body) {
        std::vector<std::string> names;
        const nlohmann::json batch = nlohmann::json::parse(body);
        for (const auto& e : batch["events"]) names.push_back(e["name"]);
        return names;
    }

    test::TempDir dir;
    DevLog log;
    std::vector<std::string> logged;
    AnalyticsQueue queue{std::make_unique<FileQueueStorage>(dir.file("analytics.jsonl")), log};
    HandTransport::Log sent;
    double now = 0;
    std::unique_ptr<AnalyticsUploader> uploader;
};

TEST_F(UploaderTest, ABatchCarriesTheQueuedLinesAsTheyAreAndOnlySuccessRemovesThem) {
    event("Launched");
    event("MainMenu_Appear");
    pollUntil(1);
    ASSERT_EQ(sent.bodies.size(), 1u);
    auto body = nlohmann::json::parse(sent.bodies[0]);
    EXPECT_EQ(body["app"], "app-1");
    ASSERT_EQ(body["events"].size(), 2u);
    EXPECT_EQ(body["events"][0].dump(), queue.events()[0].line);
    EXPECT_EQ(body["events"][1]["id"], queue.events()[1].id);

    // Events that come while the request is out wait for the next batch.
    event("Game_Started");
    pollUntil(10);
    EXPECT_EQ(sent.bodies.size(), 1u);
    answer(true);
    pollUntil(11);
    EXPECT_EQ(queue.events().size(), 1u);
    EXPECT_EQ(namesIn(sent.bodies.back()), (std::vector<std::string>{"Game_Started"}));
    answer(false, 503);
    pollUntil(12);
    ASSERT_EQ(queue.events().size(), 1u) << "a refused batch stays queued";
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "analytics: cannot send events to the collector (it answered 503); they stay "
                          "queued and are sent later"}));
}

TEST_F(UploaderTest, WhileEventsComeABatchGoesEveryFewSecondsAndAtOnceWhenAsked) {
    for (int second = 0; second < 20; ++second) {
        event("E" + std::to_string(second));
        pollUntil(now + 1);
        if (sent.running) answer(true);
    }
    // One batch each kBatchSeconds at most, the first at once.
    ASSERT_GE(sent.times.size(), 3u);
    EXPECT_EQ(sent.times[0], 1);
    for (std::size_t i = 1; i < sent.times.size(); ++i)
        EXPECT_GE(sent.times[i] - sent.times[i - 1], AnalyticsUploader::kBatchSeconds);
    // Asked (the board scene ended): the rest goes at once, not with the next batch.
    pollUntil(now + 1);
    answer(true);
    event("Game_Completed");
    const std::size_t before = sent.bodies.size();
    uploader->step();  // takes the answer; the next batch is not due yet
    EXPECT_EQ(sent.bodies.size(), before);
    uploader->sendNow();
    ASSERT_EQ(sent.bodies.size(), before + 1);
    EXPECT_EQ(namesIn(sent.bodies.back()).back(), "Game_Completed");
}

// Asking while a batch is out sends the rest once, as soon as that batch is done (or, when it
// failed, with the retry after the pause); the batches after it go every few seconds again.
TEST_F(UploaderTest, AnAskedForBatchIsSentOnceAndTheBatchesAfterItKeepTheirPace) {
    for (bool outFails : {false, true}) {
        SCOPED_TRACE(outFails ? "the batch out fails" : "the batch out succeeds");
        while (!queue.events().empty()) queue.removeAcknowledged({queue.events().front().id});
        uploader = std::make_unique<AnalyticsUploader>(
            queue, std::make_unique<HandTransport>(sent, [this] { return now; }), "http://127.0.0.1:9/events",
            "app-1", log, [this] { return now; });
        sent = {};
        event("Launched");
        pollUntil(now + 1);
        ASSERT_TRUE(sent.running);
        event("Game_Completed");
        uploader->sendNow();
        answer(!outFails);
        pollUntil(now + 1);
        if (outFails) {
            EXPECT_FALSE(sent.running) << "not before the pause";
            pollUntil(now + 1);
            ASSERT_EQ(sent.bodies.size(), 2u) << "retried after a second's pause";
        } else {
            ASSERT_EQ(sent.bodies.size(), 2u) << "sent at once";
        }
        EXPECT_EQ(namesIn(sent.bodies.back()).back(), "Game_Completed");
        answer(true);
        pollUntil(now + 1);
        const std::size_t asked = sent.times.size() - 1;
        for (int second = 0; second < 20; ++second) {
            event("E" + std::to_string(second));
            pollUntil(now + 1);
            if (sent.running) answer(true);
        }
        ASSERT_GE(sent.times.size(), asked + 3);
        for (std::size_t i = asked + 1; i < sent.times.size(); ++i)
            EXPECT_GE(sent.times[i] - sent.times[i - 1], AnalyticsUploader::kBatchSeconds) << "batch " << i;
    }
}

TEST_F(UploaderTest, FailuresPauseFromOneSecondDoublingToFiveMinutes) {
    event("Launched");
    std::vector<double> pauses;
    pollUntil(1);
    for (int attempt = 0; attempt < 12; ++attempt) {
        answer(false, 500);
        const double failedAt = now + 1;
        pollUntil(now + 1);  // takes the failure
        while (sent.running == false && now < 4000) pollUntil(now + 1);
        pauses.push_back(sent.times.back() - failedAt);
    }
    EXPECT_EQ(pauses, (std::vector<double>{1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300, 300}));
    // Asking at once does not cut the pause short while the collector fails.
    answer(false, 500);
    pollUntil(now + 1);
    const std::size_t before = sent.bodies.size();
    uploader->sendNow();
    EXPECT_EQ(sent.bodies.size(), before);
    EXPECT_EQ(logged.size(), 1u) << "one line when the failures start, not one per attempt";
    // Success ends the pause and says so.
    pollUntil(now + 301);
    answer(true);
    pollUntil(now + 1);
    EXPECT_TRUE(queue.events().empty());
    EXPECT_EQ(uploader->backoff(), 0);
    EXPECT_EQ(logged.back(), "analytics: the collector takes events again");
}

TEST_F(UploaderTest, BatchesAreBoundedAndALineThatIsNotAnEventIsDroppedNotSent) {
    for (std::size_t i = 0; i < AnalyticsUploader::kMaxBatchEvents + 20; ++i) event("E" + std::to_string(i));
    pollUntil(1);
    ASSERT_EQ(sent.bodies.size(), 1u);
    EXPECT_EQ(namesIn(sent.bodies[0]).size(), AnalyticsUploader::kMaxBatchEvents);
    answer(true);
    pollUntil(AnalyticsUploader::kBatchSeconds + 1);
    ASSERT_EQ(sent.bodies.size(), 2u);
    EXPECT_EQ(namesIn(sent.bodies[1]).size(), 20u);
    answer(true);
    pollUntil(now + 1);
    EXPECT_TRUE(queue.events().empty());

    // Large events go fewer to a batch, but always at least one.
    const std::string big(AnalyticsUploader::kMaxBatchBytes, 'b');
    event(big);
    event(big);
    pollUntil(now + AnalyticsUploader::kBatchSeconds);
    ASSERT_EQ(sent.bodies.size(), 3u);
    EXPECT_EQ(namesIn(sent.bodies[2]).size(), 1u);
    answer(true);
    pollUntil(now + AnalyticsUploader::kBatchSeconds);
    answer(true);
    pollUntil(now + 1);
    EXPECT_TRUE(queue.events().empty());

    // A line whose id is whole but whose rest was damaged after it was written.
    queue.push("{\"name\":\"Good\"}");
    const std::string id = queue.push("{\"name\":\"Bad\",\"params\":7}");
    pollUntil(now + AnalyticsUploader::kBatchSeconds);
    EXPECT_EQ(namesIn(sent.bodies.back()), (std::vector<std::string>{"Good"}));
    EXPECT_EQ(logged.back(), "analytics: dropped the queued event " + id + ", which is not an event");
}

TEST(CollectorAddress, OnlyHttpsOrTheLoopbackOverHttpAndNoCredentials) {
    struct Case {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://collect.example.org/events", true},
        {"https://collect.example.org:8443", true},
        {"HTTPS://Collect.Example.org/", true},
        {"http://127.0.0.1:8787/events", true},
        {"http://127.12.0.1/", true},
        {"http://localhost:80/x", true},
        {"http://[::1]:9/", true},
        {"http://collect.example.org/events", false},
        {"http://10.0.0.1/", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://127.0.0.256/", false},
        {"http://127.0.0.1@collect.example.org/", false},
        {"https://user:secret@collect.example.org/", false},
        {"ftp://collect.example.org/", false},
        {"file:///etc/passwd", false},
        {"https:///events", false},
        {"https://collect.example.org:0/", false},
        {"https://collect.example.org:99999/", false},
        {"https://collect.example.org:65535/", true},
        {"http://127.0.0.1:000080/", false},
        {"https://collect.example.org:0000000000000000000000443/", false},
        {"https://collect.example.org:99999999999999999999999/", false},
        {"https://collect.example.org:/", false},
        {"https://collect.example.org:-1/", false},
        {"https://collect.example.org/a b", false},
        {"https://collect.example.org/\xc3\xa9", false},
        {"//collect.example.org/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(AnalyticsUploader::allowedAddress(c.address, why), c.allowed) << c.address << ": " << why;
        EXPECT_EQ(why.empty(), c.allowed) << c.address;
    }
}

// The runtime starts uploading at its first event, and only to an address it may use.
TEST(AnalyticsUploadSetUp, ARefusedOrMissingAddressKeepsTheEventsInTheLocalFile) {
    struct Case {
        const char* address;
        bool uploads;
        const char* logLine;
    };
    const Case cases[] = {
        {"", false, nullptr},
        {"http://collect.example.org/", false,
         "analytics: the collector address is refused (plain http is used only on this machine's "
         "loopback; "
         "use https); events stay in the local queue"},
        {"http://127.0.0.1:9/events", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        test::ServicesRuntime s;
        ServiceConfig config;
        config.analyticsCollectorAddress = c.address;
        s.rt->services().setConfig(config);
        HandTransport::Log sent;
        connectAnalyticsUpload(*s.rt, s.rt->services(), [&] {
            return std::make_unique<HandTransport>(sent, [&] { return s.rt->now(); });
        });
        s.rt->services().analytics().logEvent("Launched");
        s.rt->services().analytics().logEvent("MainMenu_Appear");
        EXPECT_EQ(s.rt->services().analytics().uploader() != nullptr, c.uploads);
        EXPECT_EQ(s.rt->find("AnalyticsUpload") != nullptr, c.uploads);
        EXPECT_EQ(s.logs, c.logLine ? std::vector<std::string>{c.logLine} : std::vector<std::string>{});
        s.runTo(1.5);
        EXPECT_EQ(sent.bodies.size(), c.uploads ? 1u : 0u);
        EXPECT_EQ(readAnalyticsLog(s.dataDir() + "/analytics.jsonl").size(), 2u);
    }
}

}  // namespace
