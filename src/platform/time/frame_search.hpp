#pragma once
#include <cstdint>

// The first frame after `frame` for which `reached(f)` holds, where `reached` stays true once it
// is true (a due time met, a move ended, a target passed). The search starts at the frame
// `time * fps` points at, which is the answer or next to it, and walks from there, so that the
// answer is decided by the very test the frame-by-frame clock uses, not by rounding.
template <class Reached>
std::uint64_t firstFrameWhere(std::uint64_t frame, double time, double fps, Reached reached) {
    const double guess = time * fps;
    // Cut to a whole frame: above `frame`, it is not negative.
    std::uint64_t f = guess > static_cast<double>(frame + 1) ? static_cast<std::uint64_t>(guess) : frame + 1;
    if (reached(f)) {
        while (f > frame + 1 && reached(f - 1)) --f;
    } else {
        do ++f;
        while (!reached(f));
    }
    return f;
}
