#include <cmath>

#include "platform/motion/easing.hpp"
#include "platform/motion/motion_path.hpp"
#include "platform/scene/runtime_fixture.hpp"

namespace test {
namespace {

const char* kScene = R"({"scene": "T", "objects": [
  {"name": "R", "components": [{"type": "Recorder"}]},
  {"name": "Mover", "position": [0, 0], "trigger": {"size": [10, 10]},
   "components": [{"type": "Recorder"}]},
  {"name": "Gate", "position": [100, 0], "trigger": {"size": [10, 10]}},
  {"name": "Far gate", "position": [200, 0], "trigger": {"size": [10, 10]}}
]})";

using Timing = RuntimeFixture;

// A delayed call or routine wait runs in the first frame at or after its due time.
TEST_F(Timing, DueInTheFirstFrameAtOrAfterItsTime) {
    struct Case {
        int fps;
        double delay;
        double expected;
    };
    for (Case c : {Case{60, 0.2, 0.2}, Case{30, 0.08, 0.1}, Case{30, 0.5, 0.5}, Case{60, 0.01, 1.0 / 60},
                   Case{10, 0.25, 0.3}}) {
        journal().clear();
        frame = 0;
        Runtime fresh(RuntimeOptions{LUDO_SOURCE_ASSETS, 1}, host);
        fresh.registry().add<Recorder>("Recorder");
        std::string error;
        ASSERT_TRUE(fresh.loadSceneFromText("T", kScene, error)) << error;
        auto* rec = fresh.find("R")->getComponent<Recorder>();
        rec->invokeLater("Ping", c.delay);
        double t = 0;
        std::uint64_t f = 0;
        while (t < 5 && journal().back().find("ping") == std::string::npos)
            fresh.runFrame(t = double(++f) / c.fps);
        ASSERT_FALSE(journal().empty());
        EXPECT_EQ(journal().back(), "R ping at " + std::to_string(c.expected))
            << c.fps << " fps, " << c.delay << " s";
    }
}

TEST_F(Timing, RoutineRunsToItsFirstWaitAtOnceAndResumesOnTime) {
    load("T", kScene);
    journal().clear();
    object("R").getComponent<Recorder>()->startRoutine(std::string_view("Waiter"));
    EXPECT_EQ(journal(), std::vector<std::string>{"R waits"});
    runTo(0.99);
    EXPECT_EQ(journal().size(), 1u);
    runTo(1.0);
    EXPECT_EQ(journal().back(), "R woke at " + std::to_string(1.0));
}

TEST_F(Timing, RoutineEndsWithItsDestroyedObject) {
    load("T", kScene);
    journal().clear();
    object("R").getComponent<Recorder>()->startRoutine(std::string_view("Waiter"));
    runTo(0.5);
    rt.destroy(object("R"));
    runTo(2.0);
    EXPECT_EQ(journal(), (std::vector<std::string>{"R waits", "R destroyed"}));
    EXPECT_EQ(rt.scheduler().pendingRoutines(), 0u);
}

// A routine that starts another is still running while the other runs: when the inner one
// destroys their object, the outer one goes on to its next wait and ends there (its frame is not
// freed under it), and neither runs again.
class Nester : public Component {
public:
    Routine Outer() {
        journal().push_back("outer begins");
        startRoutine(Inner());
        journal().push_back("outer goes on");
        co_await Wait(1.0);
        journal().push_back("outer woke");
    }
    Routine Inner() {
        runtime().destroy(gameObject());
        journal().push_back("inner destroyed the object");
        co_await Wait(0.5);
        journal().push_back("inner woke");
    }
};

TEST_F(Timing, RoutineStartingOneThatDestroysTheirObjectEndsAtItsNextWait) {
    rt.registry().add<Nester>("Nester");
    load("N", R"({"scene": "N", "objects": [{"name": "N", "components": [{"type": "Nester"}]}]})");
    journal().clear();
    object("N").getComponent<Nester>()->startRoutine(object("N").getComponent<Nester>()->Outer());
    runTo(3.0);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"outer begins", "inner destroyed the object", "outer goes on"}));
    EXPECT_EQ(rt.scheduler().pendingRoutines(), 0u);
}

TEST_F(Timing, PendingWorkIsToldPerOwner) {
    load("T", kScene);
    auto* r = object("R").getComponent<Recorder>();
    const auto id = object("R").id();
    EXPECT_FALSE(rt.scheduler().hasPending(id));
    r->invokeLater("Ping", 0.5);
    EXPECT_TRUE(rt.scheduler().hasPending(id));
    EXPECT_FALSE(rt.scheduler().hasPending(id + 1000));
    runTo(0.6);
    EXPECT_FALSE(rt.scheduler().hasPending(id));
    r->startRoutine(std::string_view("Waiter"));
    EXPECT_TRUE(rt.scheduler().hasPending(id));
    runTo(2);
    EXPECT_FALSE(rt.scheduler().hasPending(id));
}

// A dropped call or routine leaves its due time queued, and its place in the scheduler's table is
// taken by the next one: the old due time must neither run the newcomer early nor at all, and the
// newcomer still runs on its own time, whichever kinds the two are and whoever owns the newcomer.
TEST_F(Timing, ADroppedCallOrRoutineDoesNotRunWhatTakesItsPlace) {
    struct Case {
        bool droppedIsRoutine;
        bool newcomerIsRoutine;
        const char* newcomerOwner;
    };
    load("T", kScene);
    for (Case c : {Case{false, false, "Mover"}, Case{false, true, "Mover"}, Case{true, false, "Mover"},
                   Case{true, true, "Mover"}, Case{false, false, "R"}, Case{true, true, "R"}}) {
        const double t0 = rt.now();
        journal().clear();
        auto* dropped = object("R").getComponent<Recorder>();
        // Due at t0 + 1.
        if (c.droppedIsRoutine)
            dropped->startRoutine(std::string_view("Waiter"));
        else
            dropped->invokeLater("Ping", 1.0);
        runTo(t0 + 0.25);
        rt.scheduler().cancelOwner(object("R").id());
        EXPECT_EQ(rt.scheduler().pendingRoutines() + rt.scheduler().pendingCalls(), 0u);
        // Due at t0 + 1.5, in the place the dropped one left.
        auto* newcomer = object(c.newcomerOwner).getComponent<Recorder>();
        if (c.newcomerIsRoutine) {
            runTo(t0 + 0.5);
            newcomer->startRoutine(std::string_view("Waiter"));
        } else {
            newcomer->invokeLater("Ping", 1.25);
        }
        EXPECT_EQ(rt.scheduler().pendingRoutines(), c.newcomerIsRoutine ? 1u : 0u);
        EXPECT_EQ(rt.scheduler().pendingCalls(), c.newcomerIsRoutine ? 0u : 1u);
        EXPECT_TRUE(rt.scheduler().hasPending(object(c.newcomerOwner).id()));
        runTo(t0 + 1.25);
        const std::string who = c.newcomerOwner;
        std::vector<std::string> expected;
        if (c.droppedIsRoutine) expected.push_back("R waits");
        if (c.newcomerIsRoutine) expected.push_back(who + " waits");
        EXPECT_EQ(journal(), expected) << "nothing at the dropped one's time";
        runTo(t0 + 2);
        expected.push_back(who + (c.newcomerIsRoutine ? " woke at " : " ping at ") +
                           std::to_string(t0 + 1.5));
        EXPECT_EQ(journal(), expected) << c.droppedIsRoutine << c.newcomerIsRoutine << who;
        EXPECT_TRUE(rt.scheduler().idle());
    }
}

TEST_F(Timing, StraightTweenTakesDistanceOverSpeed) {
    load("T", kScene);
    TweenRequest r;
    r.target = &object("R");
    r.points = {{250, 0, 0}};
    r.speed = 125;
    r.duration = 5;  // a speed decides; the duration is not used
    r.onCompleteTarget = &object("R");
    r.onComplete = "Ping";
    journal().clear();
    rt.tweens().start(r, rt.now());
    runTo(1.99);
    EXPECT_TRUE(journal().empty());
    runTo(2.0);
    EXPECT_EQ(journal(), std::vector<std::string>{"R ping at " + std::to_string(2.0)});
    EXPECT_EQ(object("R").position(), (Vec3{250, 0, 0}));
}

TEST_F(Timing, TweenEasesOutExponentiallyByDefault) {
    load("T", kScene);
    TweenRequest r;
    r.target = &object("R");
    r.points = {{1000, 0, 0}};
    r.speed = 500;                       // 2 s
    r.easing = easingByName("elastic");  // not a name the facility knows
    rt.tweens().start(r, rt.now());
    runTo(1.0);
    EXPECT_NEAR(object("R").position().x, 1000 * (1 - std::pow(2, -5)), 0.01);
    EXPECT_EQ(easingByName("nothing"), Easing::OutExpo);
    EXPECT_EQ(easingByName("easeOutQuad"), Easing::OutQuad);
    EXPECT_DOUBLE_EQ(ease(Easing::OutExpo, 0), 0);
    EXPECT_DOUBLE_EQ(ease(Easing::OutExpo, 1), 1);
    EXPECT_NEAR(ease(Easing::OutExpo, 0.1), 0.5, 1e-12);
}

TEST_F(Timing, CurveDurationIsItsLengthOverTheSpeed) {
    std::vector<Vec3> pts = {{36, 0, 0}, {72, 0, 0}, {72, 36, 0}, {72, 72, 0}};
    MotionPath path = MotionPath::catmullRom({0, 0, 0}, pts);
    // Close to the polyline through the points (144): a curve, not a chord.
    EXPECT_GT(path.length(), 140);
    EXPECT_LT(path.length(), 150);
    EXPECT_EQ(path.at(1), (Vec3{72, 72, 0}));
    for (Vec3 p : pts) {
        double best = 1e9;
        for (int i = 0; i <= 1000; ++i) best = std::min<double>(best, distance(path.at(i / 1000.0), p));
        EXPECT_LT(best, 0.5) << "the curve passes through every point";
    }
    load("T", kScene);
    TweenRequest r;
    r.target = &object("R");
    r.points = pts;
    r.speed = 125;
    r.easing = Easing::Linear;
    r.onCompleteTarget = &object("R");
    r.onComplete = "Ping";
    journal().clear();
    rt.tweens().start(r, rt.now());
    const double expected = path.length() / 125;
    runTo(expected - 1.0 / 60);
    EXPECT_TRUE(journal().empty());
    runTo(expected + 1.0 / 60);
    EXPECT_EQ(journal().size(), 1u);
}

TEST_F(Timing, OneContactPerNewOverlapEvenAcrossAFastSweep) {
    load("T", kScene);
    journal().clear();
    SceneObject& mover = object("Mover");
    // Far faster than a box's width per frame: swept, so both gates are still touched once.
    TweenRequest r;
    r.target = &mover;
    r.points = {{300, 0, 0}};
    r.speed = 30000;
    r.easing = Easing::Linear;
    rt.tweens().start(r, rt.now());
    runTo(0.05);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Mover touches Gate", "Mover touches Far gate"}));
    // Standing on a box, then coming back onto it: one contact per new overlap.
    journal().clear();
    mover.setPosition({100, 0, 0});  // put at once: tested where it lands
    runTo(0.2);
    runTo(0.3);
    EXPECT_EQ(journal(), std::vector<std::string>{"Mover touches Gate"});
    mover.setPosition({150, 0, 0});
    runTo(0.4);
    mover.setPosition({104, 0, 0});
    runTo(0.5);
    EXPECT_EQ(journal().size(), 2u);
    // Put somewhere at once across a box: no sweep, so no contact on the way.
    journal().clear();
    mover.setPosition({300, 0, 0});
    runTo(0.6);
    EXPECT_TRUE(journal().empty());
}

}  // namespace
}  // namespace test
