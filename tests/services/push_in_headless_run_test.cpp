// The push inbox in a headless run, whose clock passes over the frames in which nothing happens:
// messages arrive on the same beat as frame by frame, and a look that finds the inbox quiet costs
// the one frame its timed call runs in.
#include <chrono>
#include <fstream>
#include <thread>

#include "support/session.hpp"

namespace test {
namespace {

struct Arrival {
    double t;
    std::string from;
    bool operator==(const Arrival&) const = default;
};

struct Outcome {
    std::vector<Arrival> arrivals;
    std::string transcript;
    std::uint64_t frames = 0;
    std::uint64_t quietFrames = 0;  // run during the long quiet wait
};

Outcome play(bool frameByFrame) {
    Session::Options o;
    o.seed = 3;
    o.frameByFrame = frameByFrame;
    Session s(o);
    Outcome r;
    auto drop = [&](const std::string& name, const std::string& from) {
        std::ofstream(s.dataDir() + "/push/inbox/" + name) << R"({"from": ")" + from + R"("})";
    };
    drop("early.json", "before the first look");
    s.wait(0.5);
    s.wait(0.7);
    // The folder is trusted to be as it was once its last change is older than the file
    // system's clock tick: a quiet inbox on the menu for a long while.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::uint64_t before = s.runtime().frameCount();
    s.wait(98.8);
    r.quietFrames = s.runtime().frameCount() - before;
    drop("late.json", "between two waits");
    s.wait(0.3);
    s.wait(1.0);
    r.transcript = s.transcriptText();
    r.frames = s.runtime().frameCount();
    double t = 0;
    for (const auto& rec : s.records()) {
        if (rec["kind"] != "log") continue;
        const std::string text = rec["text"];
        if (text == "Received a new message") t = rec["t"];
        if (text.rfind("from: ", 0) == 0) r.arrivals.push_back({t, text.substr(6)});
    }
    return r;
}

TEST(PushInHeadlessRun, MessagesArriveOnTheBeatOfFrameByFrameAndAQuietPollCostsOneFrame) {
    const Outcome fast = play(false), slow = play(true);
    EXPECT_EQ(fast.arrivals,
              (std::vector<Arrival>{{1.0, "before the first look"}, {101.0, "between two waits"}}));
    EXPECT_EQ(fast.transcript, slow.transcript);
    EXPECT_EQ(slow.frames, 60u * 101 + 18);
    // Ninety-nine looks at the inbox during the quiet wait, each in the frame its timed call runs
    // in, and nothing else is run.
    EXPECT_EQ(slow.quietFrames, 60u * 99 - 12);
    EXPECT_EQ(fast.quietFrames, 99u);
}

}  // namespace
}  // namespace test
