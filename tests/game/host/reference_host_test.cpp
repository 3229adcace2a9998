// The reference host as a fourth backend would start from it: the game runs on the wall clock
// handed to it, draws when something changed and only then, sleeps while nothing is due, and
// hands the back key to the game as one held frame and one released.
#include "platform/host/reference_host.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "game_components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {

SessionOptions demo() {
    SessionOptions o;
    o.assetDir = LUDO_SOURCE_ASSETS;
    o.scene = "Runtime Demo";
    return o;
}

TEST(ReferenceHost, DrawsEveryTurnAMoveRunsAndNoneWhileNothingChanges) {
    ReferenceHost host(demo(), gameHooks());
    host.session().runtime().devLog().toStderr = false;
    std::string error;
    ASSERT_TRUE(host.start(error)) << error;
    Runtime& rt = host.session().runtime();
    double wall = 0, wake = host.turn(wall);
    EXPECT_EQ(host.picturesDrawn(), 1u) << "the first picture";
    // Until the demo's timed steps are over: the loop wakes only for them.
    for (int i = 0; i < 200 && wake < 30; ++i) wake = host.turn(wall = std::max(wall + 1.0 / 60, wake));
    const std::uint64_t drawn = host.picturesDrawn(), frames = rt.frameCount();
    EXPECT_EQ(host.turn(wall), wake) << "a turn before the wake time changes nothing";
    EXPECT_EQ(host.picturesDrawn(), drawn);
    EXPECT_EQ(rt.frameCount(), frames);

    // The ball's flight: a picture every turn while it moves, each turn a screen refresh apart.
    ASSERT_TRUE(rt.tapByName("Launch"));
    int moving = 0;
    for (int i = 0; i < 600 && !rt.tweens().idle(); ++i) {
        const std::uint64_t before = host.picturesDrawn();
        wake = host.turn(wall += 1.0 / 60);
        EXPECT_EQ(host.picturesDrawn(), before + 1) << "turn " << i << " of the move";
        if (!rt.tweens().idle()) {
            EXPECT_NEAR(wake, wall + 1.0 / 60, 1e-9) << "turn " << i;
        }
        ++moving;
    }
    EXPECT_GT(moving, 10);
    EXPECT_TRUE(rt.tweens().idle());
}

// Writes down what the back key is in each frame that has input.
struct KeyProbe : Component {
    std::vector<std::string>* seen = nullptr;
    bool wantsUpdate() const override { return true; }
    bool updatesOnlyOnInput() const override { return true; }
    void Update() override {
        seen->push_back(std::string(runtime().backKeyHeld() ? "H" : "") +
                        (runtime().backKeyReleased() ? "R" : ""));
    }
};

TEST(ReferenceHost, TheBackKeyIsHeldInOneFrameAndReleasedInTheNext) {
    ReferenceHost host(demo(), gameHooks());
    host.session().runtime().devLog().toStderr = false;
    std::string error;
    ASSERT_TRUE(host.start(error)) << error;
    Runtime& rt = host.session().runtime();
    double wall = 0;
    host.turn(wall);
    std::vector<std::string> held;  // what each frame with input saw: H held, R released
    rt.createObject("Probe").addComponent<KeyProbe>().seen = &held;
    host.turn(wall += 1.0 / 60);  // the probe starts
    std::uint64_t frames = 0;
    host.session().afterFrame = [&](Runtime&) { ++frames; };
    host.backKey().press();
    for (int i = 0; i < 5 && host.backKey().wantsFrame(); ++i) {
        const std::uint64_t before = rt.frameCount();
        const double wake = host.turn(wall += 1.0 / 60);
        EXPECT_EQ(rt.frameCount(), before + 1) << "one frame a turn for the key";
        if (host.backKey().wantsFrame()) {
            EXPECT_NEAR(wake, wall + 1.0 / 60, 1e-9) << "the release follows";
        }
    }
    EXPECT_EQ(frames, 2u) << "two frames for the key, one held and one released";
    EXPECT_EQ(held, (std::vector<std::string>{"H", "R"}));
    EXPECT_FALSE(host.backKey().wantsFrame());
}

}  // namespace
