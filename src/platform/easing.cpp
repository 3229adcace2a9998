/*
 * Shapes linear progress into eased progress and finds curves through one constant table. A name
 * leads to a curve there, and a curve's function pointer leads to its slope bound, so code holding
 * only the pointer can still ask how steep the rest is. Nothing here keeps state, so calls may
 * come in any order.
 */
#include "easing.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double kPi = 3.14159265358979323846;

double linear(double t) { return t; }
double easeInQuad(double t) { return t * t; }
double easeOutQuad(double t) { return 1 - (1 - t) * (1 - t); }
double easeInOutQuad(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }
double easeInSine(double t) { return 1 - std::cos(t * kPi / 2); }
double easeOutSine(double t) { return std::sin(t * kPi / 2); }
double easeInOutSine(double t) { return -(std::cos(kPi * t) - 1) / 2; }
double easeInExpo(double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }
double easeInOutExpo(double t) {
    // The formulas miss both ends by 2^-11, about 0.0005, so the ends are returned exactly.
    if (t == 0 || t == 1) return t;
    return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
}
double easeOutElastic(double t) {
    // At 1 the formula would give about 1.0005, since the sine there is 0.5 and not 0.
    if (t == 0 || t == 1) return t;
    return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * kPi / 3)) + 1;
}
double easeOutBack(double t) {
    const double c1 = 1.70158, c3 = c1 + 1;
    // Passes the target on the way: it peaks near 1.1 at t = 0.58, then comes back to 1.
    return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
}

// Slope bounds over [t, 1]: the curves that slow down have their steepest slope at t, the others
// are bounded by their steepest anywhere.
double slopeOfLinear(double) { return 1; }
double slopeUpToTwo(double) { return 2; }
double slopeUpToHalfPi(double) { return kPi / 2; }
// The slope at t itself: 2 at the start, 0.5 at t = 0.75. A negative t counts as 0.
double slopeOfEaseOutQuad(double t) { return 2 * (1 - std::max(t, 0.0)); }
double slopeOfEaseOutSine(double t) { return kPi / 2 * std::cos(std::clamp(t, 0.0, 1.0) * kPi / 2); }
double slopeOfEaseOutExpo(double t) { return 10 * std::log(2.0) * std::exp2(-10 * std::max(t, 0.0)); }

struct Easing {
    std::string_view name;
    EasingFunction curve;
    SlopeBound slope;
};
// The exponential ins leap at their start (2^-10 at once), elastic and back turn back.
const Easing kEasings[] = {
    {"linear", linear, slopeOfLinear},
    {"easeInQuad", easeInQuad, slopeUpToTwo},
    {"easeOutQuad", easeOutQuad, slopeOfEaseOutQuad},
    {"easeInOutQuad", easeInOutQuad, slopeUpToTwo},
    {"easeInSine", easeInSine, slopeUpToHalfPi},
    {"easeOutSine", easeOutSine, slopeOfEaseOutSine},
    {"easeInOutSine", easeInOutSine, slopeUpToHalfPi},
    {"easeInExpo", easeInExpo, nullptr},
    {"easeOutExpo", easeOutExpo, slopeOfEaseOutExpo},
    {"easeInOutExpo", easeInOutExpo, nullptr},
    {"easeOutElastic", easeOutElastic, nullptr},
    {"easeOutBack", easeOutBack, nullptr},
};
}  // namespace

// The power alone would stop at 1 - 2^-10, about 0.999, so the end is set to 1.
double easeOutExpo(double t) { return t >= 1 ? 1 : 1 - std::exp2(-10 * t); }

SlopeBound slopeBoundOf(EasingFunction curve) {
    for (const Easing& e : kEasings)
        if (e.curve == curve) return e.slope;
    // A curve outside the table gets the same null as one listed without a bound.
    return nullptr;
}

EasingFunction easingByName(std::string_view name) {
    for (const Easing& e : kEasings)
        if (e.name == name) return e.curve;
    return easeOutExpo;
}
