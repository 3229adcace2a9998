/*
 * Shapes a move's progress with plain functions listed in one table. Both lookups scan that table
 * in order, one by name and one by function pointer, so a new curve needs an entry there to be
 * found by name or reported as going forward.
 */
#include "platform/motion/easing.hpp"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

double linear(double t) { return t; }
double easeInQuad(double t) { return t * t; }
double easeOutQuad(double t) { return 1 - (1 - t) * (1 - t); }
double easeInOutQuad(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }
double easeInSine(double t) { return 1 - std::cos(t * kPi / 2); }
double easeOutSine(double t) { return std::sin(t * kPi / 2); }
double easeInOutSine(double t) { return -(std::cos(kPi * t) - 1) / 2; }
// Zero is handled apart because the formula gives 2^-10 there, about 0.001, not an exact start.
double easeInExpo(double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }
double easeInOutExpo(double t) {
    if (t == 0 || t == 1) return t;
    return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
}
double easeOutElastic(double t) {
    if (t == 0 || t == 1) return t;
    return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * kPi / 3)) + 1;
}
// Passes 1 before settling: at t = 0.5 it gives 1 - 0.338 + 0.425, about 1.088.
double easeOutBack(double t) {
    const double c1 = 1.70158, c3 = c1 + 1;
    return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
}

struct Easing {
    std::string_view name;
    EasingFunction curve;
    bool forward = true;
};
const Easing kEasings[] = {
    {"linear", linear},
    {"easeInQuad", easeInQuad},
    {"easeOutQuad", easeOutQuad},
    {"easeInOutQuad", easeInOutQuad},
    {"easeInSine", easeInSine},
    {"easeOutSine", easeOutSine},
    {"easeInOutSine", easeInOutSine},
    {"easeInExpo", easeInExpo},
    {"easeOutExpo", easeOutExpo},
    {"easeInOutExpo", easeInOutExpo},
    {"easeOutElastic", easeOutElastic, false},
    {"easeOutBack", easeOutBack, false},
};
}  // namespace

// The formula alone would end at 1 - 2^-10, about 0.999, so from t = 1 on the result is exactly 1.
double easeOutExpo(double t) { return t >= 1 ? 1 : 1 - std::exp2(-10 * t); }

EasingFunction easingByName(std::string_view name) {
    for (const Easing& e : kEasings)
        if (e.name == name) return e.curve;
    return easeOutExpo;
}

bool easingGoesForward(EasingFunction curve) {
    for (const Easing& e : kEasings)
        if (e.curve == curve) return e.forward;
    return curve == easeOutExpo;
}
