#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_session.hpp"
#include "platform/scene/binder.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "support/temp_dir.hpp"

namespace test {
namespace {

// Listens to the boxes whose names begin with `listensTo` and says so in the log when it touches one.
class Ear : public Component {
public:
    std::string prefix;
    void bind(Binder& b) override { b.text("listensTo", prefix); }
    bool listensTo(const SceneObject& other) const override { return other.name.rfind(prefix, 0) == 0; }
    void OnTriggerEnter2D(SceneObject& other) override {
        runtime().log(gameObject().name + " touches " + other.name);
    }
};

// After `delay`, moves its object through the waypoints, as a pawn is moved.
class Walker : public Component {
public:
    std::vector<SceneObject*> waypoints;
    std::string easing;
    float speed = 0, delay = 0;
    void bind(Binder& b) override {
        b.objects("waypoints", waypoints);
        b.text("easing", easing);
        b.number("speed", speed);
        b.number("delay", delay);
    }
    const OperationTable& operations() const override {
        static const OperationTable ops = {LUDO_OP(Walker, Go), LUDO_OP(Walker, Arrived)};
        return ops;
    }
    void Start() override { invokeLater("Go", delay); }
    void Go() {
        TweenRequest r;
        r.target = &gameObject();
        for (SceneObject* w : waypoints) r.points.push_back(w->position());
        r.speed = speed;
        r.easing = easingByName(easing);
        r.onCompleteTarget = &gameObject();
        r.onComplete = "Arrived";
        runtime().tweens().start(r, runtime().now());
    }
    void Arrived() { runtime().log("arrived"); }
};

struct Case {
    const char* what;
    const char* start;      // where the mover stands, "[x, y]"
    const char* waypoints;  // ids of the points it passes, "[\"p1\", ...]"
    const char* easing;
    float speed;
    std::vector<std::string> touches;  // what the log says of contacts, in order
};

// Gates the mover listens to at (100, 0) and (100, 100), 20 x 20; a post at (200, 50) that listens to
// the mover; a plain box at (50, 0) nobody listens to. The mover's box is 10 x 10: it touches a gate while
// its centre is less than 15 from the gate's on both axes.
std::string sceneFor(const Case& c) {
    std::ostringstream s;
    s << R"({"scene": "LoneMove", "objects": [
      {"name": "Gate A", "position": [100, 0], "trigger": {"size": [20, 20]}},
      {"name": "Gate B", "position": [100, 100], "trigger": {"size": [20, 20]}},
      {"name": "Post", "position": [200, 50], "trigger": {"size": [20, 20]},
       "components": [{"type": "Ear", "fields": {"listensTo": "Mover"}}]},
      {"name": "Plain", "position": [50, 0], "trigger": {"size": [20, 20]}},
      {"name": "p1", "id": "p1", "position": [100, 0]},
      {"name": "p2", "id": "p2", "position": [200, 0]},
      {"name": "p3", "id": "p3", "position": [300, 0]},
      {"name": "p4", "id": "p4", "position": [100, 100]},
      {"name": "p5", "id": "p5", "position": [0, 100]},
      {"name": "p6", "id": "p6", "position": [200, 16]},
      {"name": "p8", "id": "p8", "position": [85, 0]},
      {"name": "p9", "id": "p9", "position": [300, 50]},
      {"name": "p10", "id": "p10", "position": [180, 53]},
      {"name": "p11", "id": "p11", "position": [116, -16]},
      {"name": "p12", "id": "p12", "position": [116, 60]},
      {"name": "p13", "id": "p13", "position": [116, 0]},
      {"name": "Mover", "position": )"
      << c.start << R"(, "trigger": {"size": [10, 10]}, "components": [
        {"type": "Ear", "fields": {"listensTo": "Gate"}},
        {"type": "Walker", "fields": {"waypoints": )"
      << c.waypoints << R"(, "easing": ")" << c.easing << R"(", "speed": )" << c.speed
      << R"(, "delay": 0.25}}]}
    ]})";
    return s.str();
}

struct Played {
    std::string transcript;
    std::uint64_t frames;
};

Played play(const Case& c, bool frameByFrame) {
    TempDir dir;
    HeadlessOptions o;
    o.assetDir = LUDO_SOURCE_ASSETS;
    o.dataDir = dir.path();
    o.frameByFrame = frameByFrame;
    GameHooks hooks;
    hooks.registerComponents = [](Runtime& rt) {
        rt.registry().add<Ear>("Ear");
        rt.registry().add<Walker>("Walker");
    };
    std::ostringstream out;
    HeadlessSession session(o, hooks, out);
    session.runtime().devLog().toStderr = false;
    session.runtime().onError = [](const std::string& m) { ADD_FAILURE() << m; };
    std::string error;
    EXPECT_TRUE(session.runtime().loadSceneFromText("LoneMove", sceneFor(c), error)) << error;
    // In pieces, as a script waits: a wait may end in the middle of a move.
    for (int k = 0; k < 8; ++k) session.wait(0.5);
    return {out.str(), session.runtime().frameCount()};
}

std::vector<std::string> touchesIn(const std::string& transcript) {
    std::vector<std::string> said;
    std::istringstream in(transcript);
    std::string line;
    while (std::getline(in, line)) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "log" && j["text"].get<std::string>().find("touches") != std::string::npos)
            said.push_back(j["text"]);
    }
    return said;
}

// A box carried by a move past, into, out of, across and onto boxes it listens to or is listened to by: the
// clock passing over the move's frames gives the transcript of stepping every frame, the time of
// each contact included, and a box nobody listens to is never reported.
TEST(LoneMove, FramesPassedOverGiveTheContactsOfEveryFrame) {
    const std::vector<std::string> none;
    const std::string a = "Mover touches Gate A", b = "Mover touches Gate B", post = "Post touches Mover";
    const Case cases[] = {
        {"across a gate", "[0, 0]", R"(["p2"])", "linear", 60, {a}},
        {"past a gate, one unit off", "[0, 16]", R"(["p6"])", "linear", 60, none},
        {"onto a gate, slowing down", "[0, 0]", R"(["p1"])", "easeOutExpo", 125, {a}},
        {"to just short of a gate", "[0, 0]", R"(["p8"])", "easeOutExpo", 125, none},
        {"off the gate it starts on", "[100, 0]", R"(["p3"])", "easeOutExpo", 125, {a}},
        {"off the gate and back", "[100, 0]", R"(["p3", "p1"])", "easeInOutSine", 125, {a, a}},
        {"a curve through both gates", "[0, 0]", R"(["p1", "p4", "p5"])", "easeOutExpo", 125, {a, b}},
        {"across the gate within one frame", "[0, 0]", R"(["p2"])", "linear", 9000, {a}},
        {"over a corner of the gate", "[60, -67]", R"(["p10"])", "linear", 600, {a}},
        // Round the gate's corner, a unit off: only the straight sweep between two frames cuts it.
        {"round a corner of the gate", "[34, -16]", R"(["p11", "p12"])", "linear", 900, {a}},
        {"across a post that listens to the mover", "[0, 50]", R"(["p9"])", "easeOutQuad", 90, {post}},
        {"a curve that overshoots (its frames run)", "[0, 0]", R"(["p8"])", "easeOutBack", 125, none},
        // Just past the gate: each swing back of the curve touches it again.
        {"a curve that swings back into a gate", "[0, 0]", R"(["p13"])", "easeOutElastic", 125, {a, a, a}},
        {"the default curve by an unknown name", "[0, 0]", R"(["p1", "p4"])", "elastic", 125, {a, b}},
    };
    for (const Case& c : cases) {
        const Played passed = play(c, false), stepped = play(c, true);
        EXPECT_EQ(passed.transcript, stepped.transcript) << c.what;
        EXPECT_EQ(touchesIn(stepped.transcript), c.touches) << c.what;
        EXPECT_EQ(stepped.transcript.find("Plain"), std::string::npos) << c.what;
        EXPECT_NE(stepped.transcript.find("arrived"), std::string::npos) << c.what;
        EXPECT_LT(passed.frames, stepped.frames / 2) << c.what << ": frames were passed over";
    }
}

}  // namespace
}  // namespace test
