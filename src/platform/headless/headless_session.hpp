#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../transcript.hpp"
#include "headless_audio.hpp"
#include "headless_run.hpp"
#include "script.hpp"

class Runtime;

struct HeadlessOptions {
    std::string assetDir;
    std::string dataDir;
    std::uint64_t seed = 1;
    std::vector<int> dice;
    std::string scene;  // empty: the game's first scene
    int fps = 60;
    bool autoplay = false;
    // Steps every frame even when nothing can happen in it (the reference the fast clock is
    // checked against).
    bool frameByFrame = false;
};

// One headless run of the game: the runtime on a virtual clock, its transcript, and the script
// commands. The command-line run and the tests both drive the game through it.
class HeadlessSession {
public:
    HeadlessSession(HeadlessOptions options, const GameHooks& hooks, std::ostream& transcriptOut);
    ~HeadlessSession();

    // Loads the first scene; false with the reason when its file is refused.
    bool start(std::string& error);

    void run(const ScriptCommand& command);
    void wait(double seconds);
    bool tap(const std::string& name);
    void back();
    void state();
    void quit();

    Runtime& runtime() { return *runtime_; }
    double time() const { return static_cast<double>(frame_) / options_.fps; }
    bool finished() const;
    // Called after every frame that runs (tests check invariants here).
    std::function<void(Runtime&)> afterFrame;

private:
    void step();
    void runUntil(double target);
    // The last frame up to `lastFrame` that the clock may pass over to: frames in which nothing
    // is due and no input comes do nothing, or only carry a move along where it can touch
    // nothing, so they need not run.
    std::uint64_t skipTarget(std::uint64_t lastFrame);

    HeadlessOptions options_;
    Transcript transcript_;
    HeadlessAudio audio_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<Autoplayer> autoplay_;
    std::uint64_t frame_ = 0;
    double scriptTime_ = 0;
};
