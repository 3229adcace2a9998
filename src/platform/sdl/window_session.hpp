#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/file_host.hpp"
#include "platform/host/frame_loop.hpp"
#include "platform/host/game_session.hpp"
#include "platform/host/tap_filter.hpp"
#include "platform/scene/draw_list.hpp"
#include "platform/sdl/frame_costs.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/mixer_audio.hpp"

class Runtime;
class ScenePainter;

struct WindowOptions : SessionOptions {
    std::string dataDir;  // where the game keeps its files; empty: SDL's per-user folder
};

// The game in a window: the clock moved by wall time, drawn with SDL's renderer, played with the
// mouse, touches and the back key, heard through the mixer. As a host it keeps its stores in the
// data folder and opens addresses with the desktop's opener.
class WindowSession : public FileHost {
public:
    WindowSession(WindowOptions options, const GameHooks& hooks);
    ~WindowSession() override;

    // Checks the installation, opens the window and loads the first scene; false with one
    // message naming what is wrong (nothing has been shown then).
    bool start(std::string& error);
    // Runs until the window is closed or the game quits; false with the message when a picture
    // turns out to be broken after all.
    bool run(std::string& error);

    // --- Host
    AudioBackend& audio() override { return audio_; }
    void openUrl(const std::string& url, DevLog& log) override;

private:
    double now() const;
    // The game's time now: the wall clock, run faster while the game asks for it.
    double gameNow();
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
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<FrameLoop> loop_;
    Runtime* runtime_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<ScenePainter> painter_;

    Uint64 clockStart_ = 0;
    Uint64 startedAt_ = 0;  // when start() began: the first frame's delay is counted from it
    FramePacer pacer_;
    TapFilter taps_;
    bool inputWaiting_ = false;  // a press since the last frame: the next frame runs soon
    bool exposed_ = true;        // the window needs drawing whatever the game did
    bool closed_ = false;
    DrawList drawn_;  // what the window shows now
    std::string preparedScene_;
    int vsync_ = -1;
    std::uint64_t framesRun_ = 0, framesDrawn_ = 0;
    FrameCosts movingFrames_;
};
