#pragma once
#include <string_view>

// Easing curves: progress 0..1 in, shaped progress out.
using EasingFunction = double (*)(double);

double easeOutExpo(double t);
// The curve of a name; a name the facility does not know gets its default, ease-out exponential.
EasingFunction easingByName(std::string_view name);

// Whether the curve never turns back over [0, 1]: a move with it only ever goes forward along
// its path (the elastic and back curves overshoot and return).
bool easingGoesForward(EasingFunction curve);
