#include "platform/sdl/back_key.hpp"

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

void BackKey::takeFrame(bool& held, bool& released) {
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
