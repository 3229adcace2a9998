#pragma once

// Decides when the window runs its next frame. While something moves (or a frame callback
// wants every frame, or input waits to be seen) frames come at the target rate; otherwise the
// next frame is the one at which something falls due, and until then the window sleeps in the
// event queue, so a game waiting for a tap costs nothing.
class FramePacer {
public:
    static constexpr double kDefaultRate = 60;

    // The rate asked for by the scene (targetFrameRate; -1 or 0 for the platform's default).
    void setTargetRate(int framesPerSecond);
    double period() const { return 1.0 / rate_; }

    // Seconds from `now` until the next frame should run: 0 for at once, infinity when only
    // input can make one necessary. `active`: frames must keep coming at the rate; `nextDue`:
    // the earliest time anything is due (infinity for none).
    double secondsToNextFrame(double now, bool active, double nextDue) const;

    // A frame ran at `time`.
    void frameRan(double time);
    double lastFrame() const { return last_; }

private:
    double rate_ = kDefaultRate;
    double last_ = -1e9;  // no frame yet
    double next_ = -1e9;  // when the next paced frame is due
};
