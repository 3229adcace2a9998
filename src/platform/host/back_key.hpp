#pragma once

class Runtime;

// The back key (Escape, Android's back, the browser's back, a script's `back`) as the runtime
// sees it frame by frame: held in every frame while it is down, released in the frame after it
// comes up. A press and release that both fall between two frames still shows as held in one
// frame and released in the next, so no press is lost however quick. Every backend feeds its key
// through one of these.
class BackKey {
public:
    // The key went down (a repeat while down is ignored) or came up.
    void down();
    void up();
    // A whole press at once, where the platform tells no more (the browser's back, a script):
    // held in one frame, released in the next; presses that come quicker wait their turn.
    void press();
    // Whether the next frame must run for the key (frames keep running while it is held).
    bool wantsFrame() const { return down_ || pressPending_ || releasePending_ || presses_ > 0; }
    // The key's state for the frame about to run: held, released. Consumes what it reports.
    void takeFrame(bool& held, bool& released);
    // The same, handed to the runtime for its next frame.
    void feed(Runtime& runtime);

private:
    bool down_ = false;
    bool pressPending_ = false;    // went down since the last frame
    bool releasePending_ = false;  // came up since the last frame
    int presses_ = 0;              // whole presses still to show
};
