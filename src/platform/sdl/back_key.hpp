#pragma once

// The back key (Escape, or Android's back) as the runtime sees it frame by frame: held in every
// frame while it is down, released in the frame after it comes up. A press and release that both
// fall between two frames still shows as held in one frame and released in the next, so no
// press is lost however quick.
class BackKey {
public:
    void down();
    void up();
    // The key's state for the frame about to run: held, released. Consumes what it reports.
    void takeFrame(bool& held, bool& released);
    // Whether the next frame must run for the key (frames keep running while it is held).
    bool wantsFrame() const { return down_ || pressPending_ || releasePending_; }

private:
    bool down_ = false;
    bool pressPending_ = false;    // went down since the last frame
    bool releasePending_ = false;  // came up since the last frame
};
