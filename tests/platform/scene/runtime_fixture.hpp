#pragma once
// A bare runtime with test components, for the runtime's own tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/audio.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {

// Everything the test components do goes into one list, in order.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes its lifecycle into the journal; keeps its object across loads when asked.
class Recorder : public Component {
public:
    bool keep = false;
    SceneObject* other = nullptr;
    void bind(Binder& b) override { b.flag("keep", keep); }
    void Awake() override {
        journal().push_back(gameObject().name + " awake");
        if (keep) runtime().persistAcrossLoads(gameObject());
    }
    void Start() override { journal().push_back(gameObject().name + " start"); }
    void OnDestroy() override { journal().push_back(gameObject().name + " destroyed"); }
    void OnTriggerEnter2D(SceneObject& o) override {
        journal().push_back(gameObject().name + " touches " + o.name);
    }
    const OperationTable& operations() const override {
        static const OperationTable ops = {LUDO_OP(Recorder, Ping), LUDO_OP(Recorder, Waiter)};
        return ops;
    }
    void Ping() { journal().push_back(gameObject().name + " ping at " + std::to_string(runtime().now())); }
    Routine Waiter() {
        journal().push_back(gameObject().name + " waits");
        co_await Wait(1.0);
        journal().push_back(gameObject().name + " woke at " + std::to_string(runtime().now()));
    }
};

class SilentAudio : public AudioBackend {
public:
    std::vector<std::string> played;
    void play(const AudioSource& s) override { played.push_back(s.clip.name); }
};

// A runtime over the source tree's assets, with the test components registered.
class RuntimeFixture : public ::testing::Test {
protected:
    RuntimeFixture() : host(audio), rt(RuntimeOptions{LUDO_SOURCE_ASSETS, 1}, host) {
        journal().clear();
        rt.devLog().toStderr = false;
        rt.devLog().listener = [this](std::string_view l) { logLines.emplace_back(l); };
        rt.onError = [this](const std::string& m) { reportedErrors.push_back(m); };
        rt.registry().add<Recorder>("Recorder");
    }
    void load(const std::string& name, const std::string& text) {
        std::string error;
        ASSERT_TRUE(rt.loadSceneFromText(name, text, error)) << error;
    }
    // Runs frames at `fps` until the virtual clock reaches `until`.
    void runTo(double until, int fps = 60) {
        while (static_cast<double>(frame + 1) / fps <= until + 1e-9)
            rt.runFrame(static_cast<double>(++frame) / fps);
    }
    SceneObject& object(const std::string& name) {
        SceneObject* o = rt.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    SilentAudio audio;
    QuietHost host;
    Runtime rt;
    std::uint64_t frame = 0;
    std::vector<std::string> logLines, reportedErrors;
};

}  // namespace test
