#pragma once
#include <cstdint>

#include "platform/clock/game_clock.hpp"
#include "platform/host/back_key.hpp"
#include "platform/scene/display_effects.hpp"
#include "platform/scene/draw_list.hpp"

class GameSession;

// The part of a frame loop that a backend drawing on a screen by the wall clock (the window, the
// page) shares: it brings the game's clock to wall time, runs the frames that must run (the back
// key's one by one), says whether the picture must be drawn again and when the next frame is due.
// The backend keeps what is its own: reading input, drawing, sleeping until the wake time.
class FrameLoop {
public:
    explicit FrameLoop(GameSession& session) : session_(session) {}

    BackKey& backKey() { return back_; }
    DisplayEffects& effects() { return effects_; }

    // The game's time at `wall` seconds of real time (fast-forward runs it faster,
    // DisplaySettings::timeScale); readings never go back.
    double gameTimeAt(double wall);
    // The game's time at the last reading.
    double gameTime() const { return gameTime_; }
    // The wall time at which the game's clock reaches `gameTime`.
    double wallAt(double gameTime) const { return clock_.wallAt(gameTime); }

    // Brings the clock to wall time `wall`: while the back key has frames to show, only the next
    // of them; else every frame up to then, passing over those in which nothing can happen. With
    // `oneAtLeast` a frame runs even when none is due yet (one was asked for, a hair early). How
    // many frames ran.
    std::uint64_t runTo(double wall, bool oneAtLeast = false);

    // Whether the picture may differ from the one last shown: the game changed something since,
    // or the last picture changes with time alone (a ring pulses, a token fades).
    bool toDraw() const { return changed() || effects_.animating(); }
    // Whether the game changed something since the picture last shown was made.
    bool changed() const;
    // The picture now; shown() says it is on the screen (a backend may hold it back while its
    // pictures load, and draws again).
    DrawList picture();
    void shown() { shownChanges_ = builtChanges_; }

    // Whether frames have to keep coming at the screen's pace: something moves or needs every
    // frame, the back key has frames to show, or the picture changes with time.
    bool busy() const;
    // The wall time of the next frame that must run when no input comes and nothing keeps it
    // busy (infinity: none).
    double nextWake() const;

private:
    GameSession& session_;
    BackKey back_;
    DisplayEffects effects_;
    GameClock clock_;
    double gameTime_ = 0;
    std::uint64_t builtChanges_ = 0, shownChanges_ = ~std::uint64_t(0);
};
