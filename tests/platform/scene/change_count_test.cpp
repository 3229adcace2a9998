// The change count tells the window when a frame may have changed the picture: it must move on
// every such frame and stay put on frames that did nothing, or the window would either show a
// stale picture or redraw while the game waits for a tap.
#include "platform/clock/frame_stepper.hpp"
#include "platform/scene/runtime_fixture.hpp"

namespace test {
namespace {

const char* kScene = R"({"scene": "T", "objects": [
  {"id": "r", "name": "R", "components": [{"type": "Recorder"}]},
  {"name": "Mover", "position": [0, 0], "size": [20, 20]},
  {"name": "Press me", "position": [300, 300], "size": [40, 40],
   "button": {"target": "r", "handler": "Ping"}},
  {"name": "Off", "position": [400, 300], "size": [40, 40],
   "button": {"target": "r", "handler": "Ping", "interactable": false}}
]})";

class ChangeCount : public RuntimeFixture {
protected:
    // Runs one frame and answers whether the count moved.
    bool frameChanges() {
        std::uint64_t before = rt.changeCount();
        rt.runFrame(static_cast<double>(++frame) / 30);
        return rt.changeCount() != before;
    }
    Recorder& recorder() { return *object("R").getComponent<Recorder>(); }
};

TEST_F(ChangeCount, FramesThatDoNothingLeaveItAlone) {
    std::uint64_t beforeLoad = rt.changeCount();
    load("T", kScene);
    EXPECT_NE(rt.changeCount(), beforeLoad) << "a scene load";
    frameChanges();  // whatever the first frame does
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(frameChanges()) << "idle frame " << i;
}

TEST_F(ChangeCount, DueCallsRoutinesAndTweensMoveIt) {
    load("T", kScene);
    frameChanges();
    recorder().invokeLater("Ping", 0.05);
    EXPECT_FALSE(frameChanges()) << "not due yet";
    EXPECT_TRUE(frameChanges()) << "the call ran";
    EXPECT_FALSE(frameChanges());

    recorder().startRoutine(std::string_view("Waiter"));
    runTo(rt.now() + 0.9, 30);
    std::uint64_t before = rt.changeCount();
    runTo(rt.now() + 0.2, 30);
    EXPECT_NE(rt.changeCount(), before) << "the routine woke";

    TweenRequest move;
    move.target = &object("Mover");
    move.points = {Vec3{100, 0, 0}};
    move.duration = 0.2;
    rt.tweens().start(move, rt.now());
    int moving = 0;
    while (!rt.tweens().idle() && moving < 100) {
        EXPECT_TRUE(frameChanges()) << "moving frame " << moving;
        ++moving;
    }
    EXPECT_GE(moving, 5);
    EXPECT_FALSE(frameChanges()) << "the move has ended";
}

// The window and the page bring the clock to the wall time a step at a time; while one move runs
// and nothing else happens, its frames are passed over rather than run. Each step that moved the
// object moves the count, so a moving pawn is drawn on its way and not only where it stops.
TEST_F(ChangeCount, AMoveWhoseFramesArePassedOverMovesItAtEveryStep) {
    load("T", kScene);
    FrameStepper stepper(rt, 60);
    stepper.runUntil(0.5);
    TweenRequest move;
    move.target = &object("Mover");
    move.points = {Vec3{100, 0, 0}};
    move.duration = 1;
    rt.tweens().start(move, rt.now());
    const std::uint64_t framesBefore = rt.frameCount();
    int steps = 0;
    while (!rt.tweens().idle() && steps < 200) {
        const float x = object("Mover").position().x;
        const std::uint64_t before = rt.changeCount();
        stepper.runUntil(stepper.time() + 1 / 30.0);
        ++steps;
        if (object("Mover").position().x != x) {
            EXPECT_NE(rt.changeCount(), before) << "step " << steps;
        }
    }
    EXPECT_GE(steps, 25);
    EXPECT_LT(rt.frameCount() - framesBefore, static_cast<std::uint64_t>(steps))
        << "the move's frames were passed over, not run";
}

TEST_F(ChangeCount, PressesMoveItOnlyWhenAButtonRuns) {
    load("T", kScene);
    frameChanges();
    struct Case {
        const char* what;
        float x, y;
        bool changes;
    } cases[] = {{"pressable button", 300, 300, true},
                 {"button not interactable", 400, 300, false},
                 {"empty space", 100, 700, false}};
    for (const Case& c : cases) {
        std::uint64_t before = rt.changeCount();
        rt.pressAt(c.x, c.y);
        EXPECT_EQ(rt.changeCount() != before, c.changes) << c.what;
    }
    std::uint64_t before = rt.changeCount();
    EXPECT_TRUE(rt.tapByName("Press me"));
    EXPECT_NE(rt.changeCount(), before);
}

TEST_F(ChangeCount, ObjectsMadeOrDestroyedMoveIt) {
    load("T", kScene);
    frameChanges();
    std::uint64_t before = rt.changeCount();
    SceneObject& made = rt.createObject("Made");
    EXPECT_NE(rt.changeCount(), before);
    before = rt.changeCount();
    rt.destroy(made);
    EXPECT_NE(rt.changeCount(), before);
}

}  // namespace
}  // namespace test
