#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../draw_list.hpp"
#include "../headless/headless_run.hpp"
#include "../tap_filter.hpp"
#include "back_key.hpp"
#include "frame_costs.hpp"
#include "frame_pacer.hpp"
#include "letterbox.hpp"
#include "mixer_audio.hpp"

class Runtime;
class ScenePainter;

struct WindowOptions {
    std::string assetDir;
    std::string dataDir;  // empty: SDL's per-user preference folder
    std::uint64_t seed = 0;
    std::vector<int> dice;
    std::string scene;    // empty: the game's first scene
    bool autoplay = false;
};

// The game in a window: the runtime fed with wall time, drawn with SDL's renderer, played with the
// mouse, touches and the back key, heard through the mixer.
class WindowSession {
public:
    WindowSession(WindowOptions options, const GameHooks& hooks);
    ~WindowSession();

    // Checks the installation, opens the window and loads the first scene; false with one
    // message naming what is wrong (nothing has been shown then).
    bool start(std::string& error);
    // Runs until the window is closed or the game quits; false with the message when a picture
    // turns out to be broken after all.
    bool run(std::string& error);

private:
    double now() const;
    bool checkPictures(std::string& error) const;
    bool checkScenes(std::string& error);
    bool openWindow(std::string& error);
    void handle(const SDL_Event& event);
    void pointer(const SDL_Event& event);
    void applyDisplaySettings();
    bool runFrame(std::string& error);
    bool draw(std::string& error);
    Letterbox letterbox() const;

    WindowOptions options_;
    const GameHooks& hooks_;
    bool sdlStarted_ = false;
    MixerAudio audio_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<Autoplayer> autoplay_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<ScenePainter> painter_;

    Uint64 clockStart_ = 0;
    Uint64 startedAt_ = 0;  // when start() began: the first frame's delay is counted from it
    FramePacer pacer_;
    BackKey back_;
    TapFilter taps_;
    bool inputWaiting_ = false;   // a press since the last frame: the next frame runs soon
    bool exposed_ = true;         // the window needs drawing whatever the game did
    bool closed_ = false;
    std::uint64_t drawnChanges_ = 0;
    DrawList drawn_;              // what the window shows now
    std::string preparedScene_;
    int vsync_ = -1;
    std::uint64_t framesRun_ = 0, framesDrawn_ = 0;
    FrameCosts movingFrames_;
};
