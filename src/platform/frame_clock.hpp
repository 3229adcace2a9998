#pragma once
#include <cmath>
#include <cstdint>

// The first frame after `frame` for which `reached(f)` holds, where `reached` stays true once it
// is true (a due time met, a move ended, a target passed). The search starts a frame or two
// before the one `time * fps` points at and walks from there, so that the answer is decided by
// the very test the frame-by-frame clock uses, not by rounding.
template <class Reached>
std::uint64_t firstFrameWhere(std::uint64_t frame, double time, double fps, Reached reached) {
    const double guess = std::floor(time * fps) - 2;
    std::uint64_t f = guess > static_cast<double>(frame) ? static_cast<std::uint64_t>(guess) : frame + 1;
    while (!reached(f)) ++f;
    while (f > frame + 1 && reached(f - 1)) --f;
    return f;
}
