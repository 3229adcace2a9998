#include "platform/clock/frame_stepper.hpp"

#include <algorithm>

#include "platform/scene/runtime.hpp"
#include "platform/time/frame_search.hpp"

void FrameStepper::step() {
    ++frame_;
    runtime_.runFrame(time());
    if (afterFrame) afterFrame();
}

double FrameStepper::due() const {
    double due = runtime_.nextDue();
    if (outsideDue) due = std::min(due, outsideDue());
    return due;
}

std::uint64_t FrameStepper::skipTarget(std::uint64_t lastFrame) {
    if (everyFrame_ || !runtime_.nothingButMoves()) return frame_;
    const double fps = fps_;
    const double next = due();
    // Nothing to look for when not even the last frame reaches the earliest entry; else the
    // frame before the first one the scheduler would run it in, by its own test.
    std::uint64_t limit = lastFrame;
    if (Scheduler::reached(next, timeOf(lastFrame))) {
        limit = firstFrameWhere(frame_, next, fps,
                                [&](std::uint64_t k) { return Scheduler::reached(next, timeOf(k)); }) -
                1;
    }
    if (limit <= frame_) return frame_;
    // Nothing but moves, as asked above: with no move running the frames can be skipped.
    return runtime_.tweens().idle() ? limit : runtime_.lastFrameOfLoneMove(frame_, fps, limit);
}

void FrameStepper::runUntil(double target) {
    // The last frame at or before the target, by the same test frame by frame would use.
    const std::uint64_t last =
        firstFrameWhere(frame_, target, fps_,
                        [&](std::uint64_t f) { return !Scheduler::reached(timeOf(f), target); }) -
        1;
    while (!runtime_.quitRequested() && frame_ < last) {
        const std::uint64_t skipTo = skipTarget(last);
        if (skipTo > frame_) {
            frame_ = skipTo;
            runtime_.passTimeAndMovesTo(time());
        }
        if (frame_ >= last) break;
        step();
    }
}

double FrameStepper::nextWake() const {
    if (!runtime_.canSkipFrames()) return timeOf(frame_ + 1);
    const double next = due();
    if (next == std::numeric_limits<double>::infinity()) return next;
    return timeOf(firstFrameWhere(frame_, next, fps_,
                                  [&](std::uint64_t k) { return Scheduler::reached(next, timeOf(k)); }));
}
