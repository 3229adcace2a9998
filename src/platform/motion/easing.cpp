#include "platform/motion/easing.hpp"

#include <cmath>
#include <cstddef>
#include <iterator>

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

// The formula alone would end at 1 - 2^-10, about 0.999, so from t = 1 on the result is exactly 1.
double easeOutExpo(double t) { return t >= 1 ? 1 : 1 - std::exp2(-10 * t); }

struct Curve {
    Easing easing;
    std::string_view name;
    double (*shape)(double);
    bool forward = true;
};
// In the enum's order.
constexpr Curve kCurves[] = {
    {Easing::Linear, "linear", linear},
    {Easing::InQuad, "easeInQuad", easeInQuad},
    {Easing::OutQuad, "easeOutQuad", easeOutQuad},
    {Easing::InOutQuad, "easeInOutQuad", easeInOutQuad},
    {Easing::InSine, "easeInSine", easeInSine},
    {Easing::OutSine, "easeOutSine", easeOutSine},
    {Easing::InOutSine, "easeInOutSine", easeInOutSine},
    {Easing::InExpo, "easeInExpo", easeInExpo},
    {Easing::OutExpo, "easeOutExpo", easeOutExpo},
    {Easing::InOutExpo, "easeInOutExpo", easeInOutExpo},
    {Easing::OutElastic, "easeOutElastic", easeOutElastic, false},
    {Easing::OutBack, "easeOutBack", easeOutBack, false},
};

constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < std::size(kCurves); ++i)
        if (static_cast<std::size_t>(kCurves[i].easing) != i) return false;
    return true;
}
static_assert(inEnumOrder());

const Curve& curveOf(Easing e) { return kCurves[static_cast<int>(e)]; }
}  // namespace

double ease(Easing curve, double t) { return curveOf(curve).shape(t); }

Easing easingByName(std::string_view name) {
    for (const Curve& c : kCurves)
        if (c.name == name) return c.easing;
    return Easing::OutExpo;
}

bool easingGoesForward(Easing curve) { return curveOf(curve).forward; }
