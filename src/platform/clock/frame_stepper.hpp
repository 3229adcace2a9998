#pragma once
#include <cstdint>
#include <functional>
#include <limits>

class Runtime;

// Moves the runtime's virtual clock in frames of 1/fps: frame f runs at f / fps. Every backend
// moves time through it (the headless script by its waits, the window and the page by the wall
// clock), so a game's timings are the same in all three. Frames in which nothing can happen are
// passed over instead of run (see Runtime::canSkipFrames and lastFrameOfLoneMove), unless it
// was made to step every frame (the reference the passing over is checked against).
class FrameStepper {
public:
    FrameStepper(Runtime& runtime, int fps, bool everyFrame = false)
        : runtime_(runtime), fps_(fps), everyFrame_(everyFrame) {}

    // Called after every frame that runs (the autoplayer acts there; tests check invariants).
    std::function<void()> afterFrame;
    // The earliest time something outside the runtime wants a frame (the autoplayer), or
    // infinity.
    std::function<double()> outsideDue;

    int fps() const { return fps_; }
    std::uint64_t frame() const { return frame_; }
    double time() const { return timeOf(frame_); }
    double timeOf(std::uint64_t frame) const { return static_cast<double>(frame) / fps_; }

    // Runs the next frame, whatever it holds (input waits for it).
    void step();
    // Brings the clock to the last frame at or before `target`, running the frames something
    // can happen in and passing over the others.
    void runUntil(double target);
    // The time of the next frame that has to run when no input comes: the next one while
    // something moves or needs every frame, else the frame in which the next call, routine step
    // or outside wish falls due; infinity when nothing is pending at all.
    double nextWake() const;

private:
    // The last frame up to `lastFrame` that the clock may pass over to.
    std::uint64_t skipTarget(std::uint64_t lastFrame);
    double due() const;

    Runtime& runtime_;
    int fps_;
    bool everyFrame_;
    std::uint64_t frame_ = 0;
};
