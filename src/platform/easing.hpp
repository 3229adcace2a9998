#pragma once
#include <string_view>

// Easing curves: progress 0..1 in, shaped progress out.
using EasingFunction = double (*)(double);

double easeOutExpo(double t);
// The curve of a name; a name the facility does not know gets its default, ease-out exponential.
EasingFunction easingByName(std::string_view name);

// An upper bound of a curve's slope over [t, 1], for passing the clock over frames of a move:
// how far the move can go in one frame from progress t on. Only for curves that never turn
// back and never jump; null for the others (they overshoot, spring or leap at an end).
using SlopeBound = double (*)(double t);
SlopeBound slopeBoundOf(EasingFunction curve);
