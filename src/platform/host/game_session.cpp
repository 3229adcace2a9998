/*
 * Builds one run in order of need: runtime, services, components, then the stepper, whose
 * callbacks drive the autoplayer. Loading is separate: buildFirstScene fills built_ and
 * startBuiltScene moves it into the runtime, so each start needs a successful build before it.
 */
#include "platform/host/game_session.hpp"

#include <random>

#include "platform/scene/demo_components.hpp"

GameSession::GameSession(SessionOptions options, Host& host, const GameHooks& hooks)
    : options_(std::move(options)) {
    // Two 32-bit draws form the high and low halves; the result is stored in options_, so
    // options() tells the seed in use.
    if (!options_.seed)
        options_.seed = (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}();
    runtime_ = std::make_unique<Runtime>(RuntimeOptions{options_.assetDir, *options_.seed}, host);
    Runtime& rt = *runtime_;
    services_ = std::make_unique<Services>(rt);
    rt.setServices(services_.get());
    for (int v : options_.dice) rt.random().scripted->push_back(v);
    rt.random().dieSource = options_.dieSource;
    registerDemoComponents(rt);
    if (hooks.registerComponents) hooks.registerComponents(rt);
    if (options_.scene.empty()) options_.scene = hooks.firstScene;
    stepper_ = std::make_unique<FrameStepper>(rt, options_.fps, options_.frameByFrame);
    if (options_.autoplay && hooks.makeAutoplayer) {
        autoplay_ = hooks.makeAutoplayer();
        stepper_->outsideDue = [this] { return autoplay_->nextDue(*runtime_); };
    }
    stepper_->afterFrame = [this] {
        // After a quit request the autoplayer is no longer called, but the session's own hook
        // still is. The hook is looked up each frame, so it can be set after construction.
        if (autoplay_ && !finished()) autoplay_->afterFrame(*runtime_);
        if (afterFrame) afterFrame(*runtime_);
    };
}

// Left to the reverse order of declaration, services_ would be destroyed before runtime_.
GameSession::~GameSession() {
    // The game's objects go first: their components may still reach the services as they go.
    stepper_.reset();
    autoplay_.reset();
    runtime_.reset();
    services_.reset();
}

bool GameSession::start(std::string& error) {
    if (!buildFirstScene(error)) return false;
    startBuiltScene();
    return true;
}

bool GameSession::buildFirstScene(std::string& error) {
    if (runtime_->buildScene(options_.scene, built_, error)) return true;
    runtime_->log("scene load refused: " + error);
    return false;
}

void GameSession::startBuiltScene() { runtime_->commitBuiltScene(std::move(built_)); }
