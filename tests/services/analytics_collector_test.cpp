// The game's analytics against the studio's collector (tools/analytics_collector.py) on the
// loopback: every event of a seeded match arrives once and in order, a stopped collector loses
// nothing, a game killed mid-upload or mid-write loses nothing and has nothing counted twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/services/analytics_queue.hpp"
#include "platform/services/analytics_upload.hpp"
#include "support/files.hpp"
#include "support/session.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using test::TempDir;

namespace {

const std::string kCollector = std::string(LUDO_SOURCE_ASSETS) + "/../tools/analytics_collector.py";

// The menu, a four-sided match against the computer to its end (and the next one begun), back
// to the menu through the exit confirmation, a friends' match left at once, the store link.
// The level chosen is the one a fresh data folder starts with, so that every run on the same
// folder reports the same events.
const char* kMatchScript = R"(wait 2.5
tap vsAISelect
tap AIEasySelect
tap four_player_AI
wait 1500
back
wait 1
tap yesMethod
wait 5
tap vsFriendsSelect
tap two_player
wait 2
back
wait 1
tap yesMethod
wait 3
tap MorePlaystoreApps
wait 2
)";

using test::slurp;

std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line, nullptr, false));
    return out;
}

// An event as the transcript and the collector both tell it: its name and parameters.
std::string eventKey(const json& e) {
    return e["name"].get<std::string>() + (e.contains("params") ? e["params"].dump() : "");
}

std::vector<std::string> transcriptEvents(const std::string& transcript) {
    std::vector<std::string> out;
    for (const json& r : jsonLines(transcript))
        if (r.is_object() && r["kind"] == "event") out.push_back(eventKey(r));
    return out;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& in, const std::string& out,
            const std::string& err, const std::string& assets) {
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen(in.c_str(), "r", stdin);
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!assets.empty()) ::setenv("LUDO_ASSETS", assets.c_str(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// The collector as the studio runs it, on a port of the loopback.
class Collector {
public:
    Collector(const TempDir& dir, int port = 0, double answerDelay = 0) : dir_(dir) {
        const std::string portFile = dir.file("collector.port");
        fs::remove(portFile);
        std::vector<std::string> args = {"/usr/bin/python3", kCollector,           "--store",     store(),
                                         "--port",           std::to_string(port), "--port-file", portFile};
        if (answerDelay > 0) args.insert(args.end(), {"--answer-delay", std::to_string(answerDelay)});
        std::ofstream(dir.file("collector.in"));
        pid_ =
            spawn(args, dir.file("collector.in"), dir.file("collector.out"), dir.file("collector.err"), "");
        EXPECT_TRUE(waitFor([&] { return !slurp(portFile).empty(); }, std::chrono::seconds(20)))
            << slurp(dir.file("collector.err"));
        port_ = std::atoi(slurp(portFile).c_str());
    }
    ~Collector() { stop(); }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    std::string store() const { return dir_.file("collected.jsonl"); }
    std::vector<json> events() const { return jsonLines(slurp(store())); }
    // How many events of the batches it took were already kept (sent again).
    int duplicates() const {
        std::istringstream log(slurp(dir_.file("collector.err")));
        int total = 0;
        for (std::string line; std::getline(log, line);)
            if (std::size_t at = line.find(" new, "); at != std::string::npos)
                total += std::atoi(line.c_str() + at + 6);
        return total;
    }

private:
    const TempDir& dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The game's assets with a services configuration that names the collector.
std::string assetsFor(const TempDir& dir, int port) {
    const std::string assets = dir.file("assets");
    if (!fs::exists(assets)) {
        fs::create_directories(assets + "/config");
        for (const auto& entry : fs::directory_iterator(LUDO_SOURCE_ASSETS))
            if (entry.path().filename() != "config")
                fs::create_directory_symlink(entry.path(), assets + "/" + entry.path().filename().string());
    }
    json config = json::parse(slurp(std::string(LUDO_SOURCE_ASSETS) + "/config/services.json"));
    config["analytics"]["collectorAddress"] = "http://127.0.0.1:" + std::to_string(port) + "/events";
    std::ofstream(assets + "/config/services.json", std::ios::trunc) << config.dump(2);
    return assets;
}

// One run of `ludo --headless`, waited for or killed.
class Game {
public:
    Game(const TempDir& dir, const std::string& assets, const std::string& script, std::uint64_t seed,
         const std::string& name)
        : out_(dir.file(name + ".out")), err_(dir.file(name + ".err")) {
        const std::string in = dir.file(name + ".script");
        std::ofstream(in) << script;
        pid_ = spawn({LUDO_BINARY, "--headless", "--seed", std::to_string(seed), "--autoplay", "--data-dir",
                      dir.file("data"), in},
                     in, out_, err_, assets);
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        wait();
    }
    std::string transcript() const { return slurp(out_); }
    std::string errors() const { return slurp(err_); }

private:
    std::string out_, err_;
    pid_t pid_;
};

std::vector<std::string> keys(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const json& e : events) out.push_back(eventKey(e));
    return out;
}

void expectEachIdOnce(const std::vector<json>& events) {
    std::set<std::string> ids;
    for (const json& e : events) EXPECT_TRUE(ids.insert(e["id"].get<std::string>()).second) << e.dump();
}

// The seeded match's events as a run without a collector tells them.
std::vector<std::string> seededEvents(std::uint64_t seed) {
    TempDir dir;
    test::ProgramResult r = test::runLudo(
        {"--headless", "--seed", std::to_string(seed), "--autoplay", "--data-dir", dir.file("data"), "-"},
        kMatchScript);
    EXPECT_EQ(r.status, 0) << r.err;
    return transcriptEvents(r.out);
}

std::string queueFile(const TempDir& dir) { return dir.file("data/analytics.jsonl"); }

TEST(AnalyticsCollector, EveryEventOfASeededMatchArrivesOnceAndInOrderAndTheTranscriptIsUnchanged) {
    TempDir dir;
    Collector collector(dir);
    Game game(dir, assetsFor(dir, collector.port()), kMatchScript, 1, "match");
    ASSERT_EQ(game.wait(), 0) << game.errors();
    const std::vector<std::string> told = transcriptEvents(game.transcript());
    ASSERT_GT(told.size(), 30u);
    EXPECT_EQ(told, seededEvents(1)) << "the transcript's event records are those of a run without upload";

    const std::vector<json> arrived = collector.events();
    EXPECT_EQ(keys(arrived), told);
    expectEachIdOnce(arrived);
    for (const json& e : arrived) {
        // What travels: the event, the app, the user id and property, and nothing of the device.
        std::set<std::string> members;
        for (auto& [k, v] : e.items()) members.insert(k);
        for (const char* allowed : {"received", "app", "id", "name", "params", "user_id", "user_properties"})
            members.erase(allowed);
        EXPECT_TRUE(members.empty()) << e.dump();
        EXPECT_EQ(e["user_properties"], json({{"sign_up_method", "Google"}}));
    }
    EXPECT_EQ(slurp(queueFile(dir)), "") << "every acknowledged event left the queue";
    // Nothing went wrong, so the upload said nothing.
    EXPECT_EQ(game.transcript().find("analytics:"), std::string::npos);
}

TEST(AnalyticsCollector, WithTheCollectorStoppedEventsWaitInTheQueueAndArriveWhenItStarts) {
    TempDir dir;
    int port = 0;
    {
        Collector gone(dir);  // only to have a port on which nobody listens afterwards
        port = gone.port();
    }
    const std::string assets = assetsFor(dir, port);
    Game first(dir, assets, kMatchScript, 2, "first");
    ASSERT_EQ(first.wait(), 0) << first.errors();
    const std::vector<std::string> firstEvents = transcriptEvents(first.transcript());
    EXPECT_EQ(keys(jsonLines(slurp(queueFile(dir)))), firstEvents) << "all of them wait in the queue";
    const std::string logs = first.transcript();
    const std::string line = "analytics: cannot send events to the collector (";
    ASSERT_NE(logs.find(line), std::string::npos);
    EXPECT_EQ(logs.find(line), logs.rfind(line)) << "one line for the failures, not one per attempt";

    Collector collector(dir, port);
    Game second(dir, assets, "wait 3\n", 3, "second");
    ASSERT_EQ(second.wait(), 0) << second.errors();
    std::vector<std::string> want = firstEvents;
    for (const std::string& e : transcriptEvents(second.transcript())) want.push_back(e);
    const std::vector<json> arrived = collector.events();
    EXPECT_EQ(keys(arrived), want);
    expectEachIdOnce(arrived);
    EXPECT_EQ(slurp(queueFile(dir)), "");
}

// Events arrive grouped by the run that logged them (the id's first part), each run's numbered
// from 1 without a gap, in the order of the seeded match.
void expectWholeRuns(const std::vector<json>& arrived, const std::vector<std::string>& seeded) {
    std::map<std::string, std::vector<json>> runs;
    std::vector<std::string> order;
    for (const json& e : arrived) {
        const std::string id = e["id"];
        const std::string run = id.substr(0, id.find('-'));
        if (!runs.count(run)) order.push_back(run);
        runs[run].push_back(e);
    }
    for (const std::string& run : order) {
        SCOPED_TRACE("run " + run);
        const std::vector<json>& events = runs[run];
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::string id = events[i]["id"];
            EXPECT_EQ(id.substr(id.find('-') + 1), std::to_string(i + 1))
                << "an event is missing before " << id;
            ASSERT_LT(i, seeded.size());
            EXPECT_EQ(eventKey(events[i]), seeded[i]);
        }
    }
}

TEST(AnalyticsCollector, AGameKilledMidUploadLosesNothingAndTheResentBatchIsNotCountedTwice) {
    TempDir dir;
    const std::vector<std::string> seeded = seededEvents(4);
    int port = 0;
    std::size_t storedBeforeTheKill = 0;
    {
        // The collector stores the first batch but answers it only after the game is killed.
        Collector slow(dir, 0, 30);
        port = slow.port();
        Game game(dir, assetsFor(dir, port), kMatchScript, 4, "killed");
        ASSERT_TRUE(waitFor([&] { return !slow.events().empty(); }, std::chrono::seconds(60)));
        game.kill();
        storedBeforeTheKill = slow.events().size();
    }
    ASSERT_GT(storedBeforeTheKill, 0u);
    // The batch is still in the game's queue: it was never acknowledged.
    const std::vector<json> queued = jsonLines(slurp(queueFile(dir)));
    ASSERT_GE(queued.size(), storedBeforeTheKill);

    Collector collector(dir, port);
    Game next(dir, assetsFor(dir, port), "wait 3\n", 4, "next");
    ASSERT_EQ(next.wait(), 0) << next.errors();
    // The batch the killed game never heard answered was sent again, and taken once.
    EXPECT_GE(collector.duplicates(), static_cast<int>(storedBeforeTheKill));
    const std::vector<json> arrived = collector.events();
    expectEachIdOnce(arrived);
    expectWholeRuns(arrived, seeded);
    EXPECT_GE(arrived.size(), queued.size());
    EXPECT_EQ(slurp(queueFile(dir)), "");
}

TEST(AnalyticsCollector, GamesKilledAtRandomMomentsLoseNoLoggedEventAndHaveNoneCountedTwice) {
    TempDir dir;
    const std::vector<std::string> seeded = seededEvents(5);
    Collector collector(dir);
    const std::string assets = assetsFor(dir, collector.port());
    std::mt19937 random(5);
    for (int round = 0; round < 8; ++round) {
        Game game(dir, assets, kMatchScript, 5, "round" + std::to_string(round));
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 400)(random)));
        game.kill();
        EXPECT_EQ(game.transcript().find("not an event"), std::string::npos) << "round " << round;
    }
    Game last(dir, assets, "wait 3\n", 5, "last");
    ASSERT_EQ(last.wait(), 0) << last.errors();
    EXPECT_EQ(last.transcript().find("analytics:"), std::string::npos) << last.transcript();
    const std::vector<json> arrived = collector.events();
    expectEachIdOnce(arrived);
    expectWholeRuns(arrived, seeded);
    EXPECT_EQ(slurp(queueFile(dir)), "");
}

// In the game itself: the board scene's end sends its last events at once, not with the next
// batch a few seconds later.
TEST(AnalyticsCollector, TheEndOfTheBoardSceneSendsAtOnce) {
    TempDir dir;
    Collector collector(dir);
    test::Session::Options options;
    options.assetDir = assetsFor(dir, collector.port());
    test::Session s(options);
    AnalyticsClient& client = s.runtime().services().analytics();
    // Frames of the game's clock with real time between them, until the upload is idle.
    auto settle = [&] {
        return waitFor(
            [&] {
                s.wait(1.0 / 60);
                return client.uploader() && !client.uploader()->inFlight() &&
                       client.queue()->events().empty();
            },
            std::chrono::seconds(20));
    };
    s.wait(2.5);
    s.tap("vsFriendsSelect");
    s.tap("two_player");
    s.wait(1);
    ASSERT_TRUE(settle());
    const std::size_t before = collector.events().size();
    s.back();
    s.tap("AdClose");  // the interstitial the exit confirmation brings, if it came
    ASSERT_TRUE(s.tap("yesMethod"));
    s.wait(1.0 / 60);
    ASSERT_EQ(s.runtime().sceneName(), "Main Menu");
    // A batch was due only a few seconds after the last one: this one went with the scene's end.
    EXPECT_TRUE(client.uploader()->inFlight());
    ASSERT_TRUE(waitFor([&] { return collector.events().size() > before; }, std::chrono::seconds(20)));
    std::vector<std::string> names;
    for (const json& e : collector.events()) names.push_back(e["name"]);
    ASSERT_GT(names.size(), before + 1);
    EXPECT_EQ(names[before], "Exit_From_InGame_Appear");
    EXPECT_NE(std::find(names.begin() + static_cast<std::ptrdiff_t>(before), names.end(),
                        "Exit_From_InGame_Action"),
              names.end());
}

}  // namespace
