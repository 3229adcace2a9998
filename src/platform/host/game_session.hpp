#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/frame_stepper.hpp"
#include "platform/host/game_hooks.hpp"
#include "platform/scene/random.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/services.hpp"

// What a run of the game is started with, whichever backend runs it.
struct SessionOptions {
    std::string assetDir;                   // holds scenes/, sprites/, sounds/ ...
    std::optional<std::uint64_t> seed = 1;  // none: the session draws one from the system
    std::vector<int> dice;                  // die values the generator gives first
    // Where the die's values come from after those (an online room's die); none: the seeded draws.
    std::shared_ptr<DieSource> dieSource;
    std::string scene;          // empty: the game's first scene
    int fps = 60;               // frames of the virtual clock a second
    bool autoplay = false;      // stand in for every person
    bool frameByFrame = false;  // step every frame, passing none over (the reference)
};

// One run of the game on a backend's Host: the runtime with the game's components, the service
// clients, the autoplayer when asked for, and the frame stepper that moves the clock. The
// headless run, the window and the page all start the game through it.
class GameSession {
public:
    GameSession(SessionOptions options, Host& host, const GameHooks& hooks);
    ~GameSession();

    // Loads the first scene; false with the reason when its file is refused (also logged).
    bool start(std::string& error);
    // The same in two steps (Runtime::buildScene): the first scene built, then started.
    bool buildFirstScene(std::string& error);
    void startBuiltScene();

    Runtime& runtime() { return *runtime_; }
    Services& services() { return *services_; }
    FrameStepper& stepper() { return *stepper_; }
    const SessionOptions& options() const { return options_; }
    bool finished() const { return runtime_->quitRequested(); }
    // Called after every frame that runs, after the autoplayer (tests check invariants here).
    std::function<void(Runtime&)> afterFrame;

private:
    SessionOptions options_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Autoplayer> autoplay_;
    std::unique_ptr<FrameStepper> stepper_;
    Runtime::BuiltScene built_;
};
