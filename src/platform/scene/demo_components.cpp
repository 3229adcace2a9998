/*
 * Supplies two components that a scene can name: one drives a repeating show, the other logs
 * contacts. Start raises a stored run counter and begins the countdown. Launch sends the ball
 * through the waypoints with a tween, whose completion calls Arrived, and Arrived schedules Launch
 * again, so one tap keeps the ball going round.
 */
#include "platform/scene/demo_components.hpp"

#include "platform/scene/audio.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
class RuntimeDemo : public Component {
public:
    SceneObject* ball = nullptr;
    std::vector<SceneObject*> waypoints;
    SoundClip clip;
    Label* status = nullptr;

    void bind(Binder& b) override {
        b.object("ball", ball);
        b.objects("waypoints", waypoints);
        b.clip("clip", clip);
        b.label("status", status);
    }
    const OperationTable& operations() const override {
        // Launch, Arrived and Countdown are reached by name, from the tween, the delayed call and
        // startRoutine below, so a renamed method needs its string changed too.
        static const OperationTable ops = {LUDO_OP(RuntimeDemo, Launch), LUDO_OP(RuntimeDemo, Arrived),
                                           LUDO_OP(RuntimeDemo, Countdown)};
        return ops;
    }
    void Awake() override {
        // Made in Awake because Launch uses `sound` without checking it.
        sound = &gameObject().addComponent<AudioSource>();
        sound->clip = clip;
    }
    void Start() override {
        // Text without a number reads as 0, so the count becomes 1; "4" becomes 5.
        int runs = std::atoi(runtime().settings().getString("DemoRuns").c_str()) + 1;
        runtime().settings().setString("DemoRuns", std::to_string(runs));
        runtime().log("demo: run " + std::to_string(runs) + " on this data folder");
        startRoutine("Countdown");
    }
    Routine Countdown() {
        // Shows 3, 2 and 1 for half a second each, so the prompt comes after 1.5 seconds.
        for (int i = 3; i > 0; --i) {
            status->text = std::to_string(i);
            runtime().log("demo: " + std::to_string(i));
            co_await Wait(0.5);
        }
        status->text = "tap Launch";
    }
    // The button's handler: a curve through the waypoints at 125 units a second.
    void Launch() {
        sound->play();
        // The upper bound is left out: four waypoints give 0 to 3. The pick is only logged; the
        // curve takes in every waypoint.
        int pick = runtime().random().range(0, static_cast<int>(waypoints.size()));
        runtime().log("demo: launch towards waypoint " + std::to_string(pick));
        TweenRequest r;
        r.target = ball;
        for (SceneObject* w : waypoints) r.points.push_back(w->position());
        r.speed = 125;
        r.easing = easingByName("elastic");  // unknown: the default ease-out exponential
        r.onCompleteTarget = &gameObject();
        r.onComplete = "Arrived";
        runtime().tweens().start(r, runtime().now());
    }
    void Arrived() {
        runtime().log("demo: arrived");
        invokeLater("Launch", 1.0);
    }
    AudioSource* sound = nullptr;
};

// Says which boxes the ball touches as it flies.
class ContactReporter : public Component {
public:
    void OnTriggerEnter2D(SceneObject& other) override {
        runtime().log("demo: " + gameObject().name + " touches " + other.name);
    }
};
}  // namespace

void registerDemoComponents(Runtime& runtime) {
    runtime.registry().add<RuntimeDemo>("RuntimeDemo");
    runtime.registry().add<ContactReporter>("ContactReporter");
}
