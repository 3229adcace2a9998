/*
 * Key events only set flags or a count between frames; takeFrame turns them into one held or
 * released state per frame, which feed hands to the runtime.
 */
#include "platform/host/back_key.hpp"

#include "platform/scene/runtime.hpp"

void BackKey::down() {
    if (down_) return;  // key repeat
    down_ = true;
    pressPending_ = true;
}

void BackKey::up() {
    if (!down_) return;
    down_ = false;
    releasePending_ = true;
}

void BackKey::press() { ++presses_; }

void BackKey::takeFrame(bool& held, bool& released) {
    // A queued press waits until the key is up and nothing is pending, so two quick presses show
    // as held, released, held, released over four frames.
    if (!down_ && !pressPending_ && !releasePending_ && presses_ > 0) {
        --presses_;
        pressPending_ = releasePending_ = true;
    }
    if (pressPending_) {
        // The press is seen first; a release already waiting comes in the frame after.
        pressPending_ = false;
        held = true;
        released = false;
        return;
    }
    held = down_;
    released = releasePending_;
    releasePending_ = false;
}

void BackKey::feed(Runtime& runtime) {
    bool held = false, released = false;
    takeFrame(held, released);
    runtime.setBackKey(held, released);
}
