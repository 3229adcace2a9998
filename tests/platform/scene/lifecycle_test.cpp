#include "platform/clock/frame_stepper.hpp"
#include "platform/scene/demo_components.hpp"
#include "platform/scene/runtime_fixture.hpp"

namespace test {
namespace {

const char* kFirst = R"({"scene": "First", "objects": [
  {"name": "Keeper", "components": [{"type": "Recorder", "fields": {"keep": true}}]},
  {"name": "A", "components": [{"type": "Recorder"}], "children": [
    {"name": "A child", "components": [{"type": "Recorder"}]}]},
  {"name": "B", "components": [{"type": "Recorder"}]}
]})";

const char* kSecond = R"({"scene": "Second", "objects": [
  {"name": "C", "components": [{"type": "Recorder"}]},
  {"name": "D", "components": [{"type": "Recorder"}]}
]})";

using Lifecycle = RuntimeFixture;

TEST_F(Lifecycle, EveryObjectWakesBeforeAnyStarts) {
    load("First", kFirst);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Keeper awake", "A awake", "A child awake", "B awake",
                                                   "Keeper start", "A start", "A child start", "B start"}));
}

// Says in the journal when it started, and a second later that it is still there.
class LateStarter : public Component {
public:
    const OperationTable& operations() const override {
        static const OperationTable ops = {LUDO_OP(LateStarter, Later)};
        return ops;
    }
    void Start() override {
        journal().push_back("start at " + std::to_string(runtime().now()));
        invokeLater("Later", 1);
    }
    void Later() { journal().push_back("later at " + std::to_string(runtime().now())); }
};

// A component added between frames (by a tap's handler, say) starts in the very next frame,
// even on a clock that passes over the frames in which nothing is due.
TEST_F(Lifecycle, AComponentAddedBetweenFramesStartsInTheNextFrameThoughIdleFramesArePassedOver) {
    load("First", kFirst);
    FrameStepper stepper(rt, 60);
    stepper.runUntil(1);
    journal().clear();
    rt.createObject("Late").addComponent<LateStarter>();
    EXPECT_EQ(stepper.nextWake(), stepper.timeOf(61)) << "a window or page wakes for it at once";
    stepper.runUntil(5);
    EXPECT_EQ(journal(), (std::vector<std::string>{"start at " + std::to_string(61 / 60.0),
                                                   "later at " + std::to_string(121 / 60.0)}));
}

TEST_F(Lifecycle, SceneLoadUnloadsAtFrameEndAndKeepsKeptObjects) {
    load("First", kFirst);
    journal().clear();
    rt.loadScene("Second");
    // Not yet: the load happens at the end of the frame, and the file is not on disk, so give
    // the runtime the scene text through a fresh load instead.
    load("Second", kSecond);
    EXPECT_EQ(journal(), (std::vector<std::string>{"A destroyed", "A child destroyed", "B destroyed",
                                                   "C awake", "D awake", "C start", "D start"}));
    ASSERT_NE(rt.find("Keeper"), nullptr);
    EXPECT_EQ(rt.find("A"), nullptr);
    // The persistent object is neither woken nor started again, and stays first in scene order.
    EXPECT_EQ(rt.objects().front()->name, "Keeper");
}

TEST_F(Lifecycle, RefusedSceneLeavesTheCurrentOneRunning) {
    load("First", kFirst);
    journal().clear();
    std::string error;
    EXPECT_FALSE(rt.loadSceneFromText("Second", R"({"scene": "Second", "objects": [
        {"name": "C", "components": [{"type": "Nope"}]}]})",
                                      error));
    EXPECT_TRUE(journal().empty());
    EXPECT_NE(rt.find("A"), nullptr);
    EXPECT_EQ(rt.sceneName(), "First");
}

// A host that gives its thread back between building a scene and starting it: nothing of the
// scene is in place until it starts, and it then starts exactly as a load at once does.
TEST_F(Lifecycle, SceneBuiltInOneStepIsInPlaceOnlyOnceStarted) {
    registerDemoComponents(rt);
    load("First", kFirst);
    journal().clear();
    std::string error;
    Runtime::BuiltScene built;
    ASSERT_TRUE(rt.buildScene("Runtime Demo", built, error)) << error;
    EXPECT_EQ(rt.sceneName(), "First");
    EXPECT_EQ(rt.find("Demo"), nullptr);
    EXPECT_NE(rt.find("A"), nullptr);
    EXPECT_TRUE(journal().empty());
    rt.commitBuiltScene(std::move(built));
    EXPECT_EQ(journal(), (std::vector<std::string>{"A destroyed", "A child destroyed", "B destroyed"}));

    QuietHost otherHost(audio);
    Runtime once(RuntimeOptions{LUDO_SOURCE_ASSETS, 1}, otherHost);
    once.devLog().toStderr = false;
    registerDemoComponents(once);
    ASSERT_TRUE(once.loadSceneNow("Runtime Demo", error)) << error;
    std::vector<std::string> stepped, direct;
    for (const SceneObject* o : rt.objects())
        if (o->name != "Keeper") stepped.push_back(o->name);
    for (const SceneObject* o : once.objects()) direct.push_back(o->name);
    EXPECT_EQ(rt.sceneName(), "Runtime Demo");
    EXPECT_EQ(stepped, direct);
    EXPECT_EQ(rt.stateRecord(), once.stateRecord());

    // A refused file changes nothing.
    EXPECT_FALSE(rt.buildScene("No Such Scene", built, error));
    EXPECT_EQ(rt.sceneName(), "Runtime Demo");
}

TEST_F(Lifecycle, DestroyedObjectsRunNothingAndAreFreedAtFrameEnd) {
    load("First", kFirst);
    SceneObject& a = object("A");
    auto* rec = a.getComponent<Recorder>();
    rec->invokeLater("Ping", 0.1);
    rt.destroy(a);
    EXPECT_TRUE(a.destroyed);
    rec->invoke("Ping");  // ignored: the object is gone
    runTo(0.5);
    EXPECT_EQ(rt.find("A"), nullptr);
    EXPECT_EQ(rt.find("A child"), nullptr);  // children go with it
    for (const auto& line : journal()) EXPECT_EQ(line.find("ping"), std::string::npos) << line;
}

TEST_F(Lifecycle, HidingAnObjectHidesItsChildren) {
    load("First", kFirst);
    object("A").setActive(false);
    EXPECT_FALSE(object("A child").activeInHierarchy());
    EXPECT_TRUE(object("A child").activeSelf());
    object("A").setActive(true);
    EXPECT_TRUE(object("A child").activeInHierarchy());
}

TEST_F(Lifecycle, PositionsAreRelativeToTheParent) {
    load("P", R"({"scene": "P", "objects": [{"name": "Parent", "position": [100, 200], "children": [
        {"name": "Child", "position": [10, 20]}]}]})");
    EXPECT_EQ(object("Child").position(), (Vec3{110, 220, 0}));
    object("Child").setPosition({0, 0, 0});
    EXPECT_EQ(object("Child").localPosition(), (Vec3{-100, -200, 0}));
}

TEST_F(Lifecycle, UnknownOperationNameIsAReportedError) {
    load("First", kFirst);
    auto* rec = object("B").getComponent<Recorder>();
    rec->invoke("NoSuchThing");
    rec->invokeLater("AlsoMissing", 1);
    rec->startRoutine(std::string_view("Missing"));
    ASSERT_EQ(reportedErrors.size(), 3u);
    EXPECT_NE(reportedErrors[0].find("NoSuchThing"), std::string::npos);
    EXPECT_NE(logLines.back().find("error:"), std::string::npos);
}

}  // namespace
}  // namespace test
