#pragma once
#include <string_view>

// Easing curves: progress 0..1 in, shaped progress out.
enum class Easing {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    OutElastic,
    OutBack,
};

// The shaped progress of `t` along the curve.
double ease(Easing curve, double t);
// The curve a text names ("easeOutQuad" ...), read where a name comes in (a scene file, a
// request written as text); a name the facility does not know gets its default, ease-out
// exponential.
Easing easingByName(std::string_view name);

// Whether the curve never turns back over [0, 1]: a move with it only ever goes forward along
// its path (the elastic and back curves overshoot and return).
bool easingGoesForward(Easing curve);
