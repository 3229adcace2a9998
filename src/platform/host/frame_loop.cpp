/*
 * Turns wall time into game time, runs the frames due by then, and compares change counts to tell
 * whether the picture is out of date.
 */
#include "platform/host/frame_loop.hpp"

#include "platform/host/game_session.hpp"

double FrameLoop::gameTimeAt(double wall) {
    gameTime_ = clock_.at(wall, session_.runtime().display().timeScale);
    return gameTime_;
}

std::uint64_t FrameLoop::runTo(double wall, bool oneAtLeast) {
    Runtime& rt = session_.runtime();
    FrameStepper& stepper = session_.stepper();
    const std::uint64_t before = rt.frameCount();
    // Read on the back key's path too, where the target goes unused, so that gameTime_ still
    // follows the wall clock.
    const double target = gameTimeAt(wall);
    if (back_.wantsFrame()) {
        // The key's frames run one by one, as it was held and let go.
        back_.feed(rt);
        stepper.step();
    } else {
        stepper.runUntil(target);
        if (oneAtLeast && rt.frameCount() == before) stepper.step();
    }
    return rt.frameCount() - before;
}

bool FrameLoop::changed() const { return session_.runtime().changeCount() != shownChanges_; }

DrawList FrameLoop::picture() {
    // Noted before building and copied by shown() alone, so a change made between the two still
    // counts as not shown.
    builtChanges_ = session_.runtime().changeCount();
    return effects_.build(session_.runtime());
}

bool FrameLoop::busy() const {
    return !session_.runtime().canSkipFrames() || back_.wantsFrame() || effects_.animating();
}

double FrameLoop::nextWake() const { return clock_.wallAt(session_.stepper().nextWake()); }
