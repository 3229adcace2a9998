#include "tweens.hpp"

#include <algorithm>
#include <cmath>

#include "frame_clock.hpp"
#include "scene_object.hpp"

namespace {
// Rounding of positions, in scene units, that the keep-out margin allows for.
constexpr double kRoundingSlack = 0.05;
}  // namespace

double Tweens::progress(const Active& a, double now) {
    const double u = a.duration > 0 ? (now - a.start) / a.duration : 1.0;
    // Times are sums of frame steps; a hair short of the end counts as the end.
    return u >= 1.0 - 1e-9 ? 1.0 : u;
}

void Tweens::putAt(Active& a, double u) {
    a.target->setPosition(a.path.at(u >= 1 ? 1.0 : a.ease(u)));
    a.placed = a.target->position();
}

double Tweens::travelled(const Active& a, double u) {
    return static_cast<float>(a.ease(u) * a.path.length());
}

void Tweens::start(const TweenRequest& r, double now) {
    if (!r.target || r.points.empty()) return;
    Vec3 from = r.target->position();
    MotionPath path = r.points.size() < 2 ? MotionPath::straight(from, r.points.front())
                                          : MotionPath::catmullRom(from, r.points);
    double duration = r.speed > 0 ? path.length() / r.speed : r.duration;
    active_.push_back(Active{r.target, r.target->id(), std::move(path), now, duration,
                             easingByName(r.easing), r.onCompleteTarget,
                             r.onCompleteTarget ? r.onCompleteTarget->id() : 0, r.onComplete,
                             ++serials_, from});
}

std::size_t Tweens::advance(double now) {
    // Putting things where they are runs no game code, so the moves are walked in place; only
    // the completions, which may start or cancel moves, run on a list of their own.
    bool anyDone = false;
    for (Active& a : active_) {
        if (a.cancelled || a.target->destroyed) {
            a.cancelled = true;
            anyDone = true;
            continue;
        }
        const double u = progress(a, now);
        a.target->sweptThisFrame = true;
        a.target->sweepFrom = a.target->position();
        putAt(a, u);
        if (u >= 1.0) {
            a.finished = true;
            anyDone = true;
        }
    }
    if (!anyDone) return 0;
    std::vector<Active>& finished = finished_;
    finished.clear();
    for (Active& a : active_)
        if (a.finished && !a.cancelled) finished.push_back(std::move(a));
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [](const Active& a) { return a.finished || a.cancelled; }),
                  active_.end());
    for (Active& a : finished) {
        if (a.completeTarget && !a.completeTarget->destroyed && !a.onComplete.empty()) {
            // Like a message sent to the object: the first component that has the operation.
            bool found = false;
            for (auto& c : a.completeTarget->components()) {
                if (c->hasOperation(a.onComplete)) {
                    c->invoke(a.onComplete);
                    found = true;
                    break;
                }
            }
            if (!found && !a.completeTarget->components().empty())
                a.completeTarget->components().front()->invoke(a.onComplete);  // loud error
        }
    }
    return finished.size();
}

void Tweens::cancelOwner(std::uint64_t objectId) {
    for (Active& a : active_)
        if (a.targetId == objectId || a.completeId == objectId) a.cancelled = true;
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [](const Active& a) { return a.cancelled; }),
                  active_.end());
}

bool Tweens::place(double now) {
    bool any = false;
    for (Active& a : active_) {
        if (a.cancelled || a.target->destroyed) continue;
        const double u = progress(a, now);
        if (u >= 1.0) continue;
        putAt(a, u);
        any = true;
    }
    return any;
}

SceneObject* Tweens::loneMover() const {
    if (active_.size() != 1 || active_.front().cancelled || active_.front().target->destroyed) return nullptr;
    return active_.front().target;
}

std::uint64_t Tweens::glideLimit(std::uint64_t frame, double fps, std::uint64_t limit,
                                 const std::vector<Rect>& keepouts) {
    if (limit <= frame || !loneMover()) return frame;
    const Active& a = active_.front();
    const SlopeBound slope = slopeBoundOf(a.ease);
    // The next frame's sweep starts where the object stands: that must be where the move put it.
    if (!slope || a.duration <= 0 || a.target->position() != a.placed) return frame;
    auto at = [&](std::uint64_t f) { return progress(a, static_cast<double>(f) / fps); };
    // The largest f in (frame, last] for which ok(f) holds (ok, once false, stays false), or
    // frame when there is none.
    auto lastWhere = [&](std::uint64_t last, auto ok) {
        std::uint64_t lo = frame + 1, hi = last;
        if (!ok(lo)) return frame;
        if (ok(hi)) return hi;
        while (hi - lo > 1) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            (ok(mid) ? lo : hi) = mid;
        }
        return lo;
    };
    // The frame in which the move ends runs: it calls the completion. It is found near where
    // the time says, by the test advance uses.
    const std::uint64_t end = firstFrameWhere(frame, a.start + a.duration, fps,
                                              [&](std::uint64_t f) { return at(f) >= 1.0; });
    const std::uint64_t last = std::min(limit, end - 1);
    if (last <= frame) return frame;
    if (keepouts.empty()) return last;

    // No frame's step from here on is longer than twice this. Every point of the straight sweep
    // of a step lies within half the step of one of its ends: with both ends farther than that
    // from an area's edge, the sweep neither enters nor leaves the area.
    const double u0 = std::max(at(frame), 0.0);
    const double step = slope(u0) * a.path.length() / (a.duration * fps) * (1 + 1e-6) / 2 + kRoundingSlack;
    // The pieces of the path near the areas are looked up again for a new move, new areas, or a
    // step wider than they were found for (mostly an earlier move on the same line found them).
    const double s0 = travelled(a, u0);
    if (bandsSerial_ != a.serial || bands_->areas() != keepouts || step > bands_->widest()) {
        bands_ = EdgeBands::kept(a.path, keepouts, step);
        bandsSerial_ = a.serial;
    }
    const double clear = bands_->clearUntil(a.path, s0, step);
    if (clear <= s0) return frame;
    // Every frame passed over leaves the object outside the stretches.
    return lastWhere(last, [&](std::uint64_t f) { return travelled(a, at(f)) < clear; });
}
