#include "platform/scene/tweens.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene_object.hpp"
#include "platform/time/frame_search.hpp"

double Tweens::progress(const Active& a, double now) {
    const double u = a.duration > 0 ? (now - a.start) / a.duration : 1.0;
    // Times are sums of frame steps; a hair short of the end counts as the end.
    return u >= 1.0 - 1e-9 ? 1.0 : u;
}

void Tweens::start(const TweenRequest& r, double now) {
    if (!r.target || r.points.empty()) return;
    Vec3 from = r.target->position();
    MotionPath path = r.points.size() < 2 ? MotionPath::straight(from, r.points.front())
                                          : MotionPath::catmullRom(from, r.points);
    double duration = r.speed > 0 ? path.length() / r.speed : r.duration;
    active_.push_back(Active{r.target, r.target->id(), std::move(path), now, duration, r.easing,
                             r.onCompleteTarget, r.onCompleteTarget ? r.onCompleteTarget->id() : 0,
                             r.onComplete});
    active_.back().serial = ++started_;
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
        a.target->setPosition(a.path.at(u >= 1 ? 1.0 : ease(a.easing, u)));
        if (u >= 1.0) {
            a.finished = true;
            anyDone = true;
        }
    }
    if (!anyDone) return 0;
    std::vector<Active> finished;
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
                a.completeTarget->components().front()->invoke(a.onComplete);  // a reported error
        }
    }
    return finished.size();
}

void Tweens::cancelOwner(std::uint64_t objectId) {
    for (Active& a : active_)
        if (a.targetId == objectId || a.completeId == objectId) a.cancelled = true;
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](const Active& a) { return a.cancelled; }),
                  active_.end());
}

bool Tweens::place(double now) {
    bool any = false;
    for (Active& a : active_) {
        if (a.cancelled || a.target->destroyed) continue;
        const double u = progress(a, now);
        if (u >= 1.0) continue;
        a.target->setPosition(a.path.at(ease(a.easing, u)));
        any = true;
    }
    return any;
}

SceneObject* Tweens::loneMover() const {
    if (active_.size() != 1 || active_.front().cancelled || active_.front().target->destroyed) return nullptr;
    return active_.front().target;
}

std::uint64_t Tweens::lastFrameClearOf(std::uint64_t frame, double fps, std::uint64_t limit,
                                       const std::vector<Rect>& keepouts) const {
    if (limit <= frame || !loneMover()) return frame;
    const Active& a = active_.front();
    if (a.duration <= 0 || !easingGoesForward(a.easing)) return frame;
    auto at = [&](std::uint64_t f) { return progress(a, static_cast<double>(f) / fps); };
    // The frame in which the move ends runs: it calls the completion. It is found near where
    // the time says, by the test advance uses.
    const std::uint64_t end =
        firstFrameWhere(frame, a.start + a.duration, fps, [&](std::uint64_t f) { return at(f) >= 1.0; });
    const std::uint64_t last = std::min(limit, end - 1);
    if (last <= frame) return frame;
    // A move that only goes forward stays, from now to frame f, on the stretch of its path
    // between where it is and where it is at f; so do the straight steps between its frames.
    // Kept a little apart from the areas, for rounding.
    const double u0 = std::max(0.0, ease(a.easing, std::max(at(frame), 0.0)));
    const bool knownClear = clearToEnd_ == a.serial && clearToEndAmong_ == keepouts;
    const double clear = knownClear ? 1.0 : a.path.clearFrom(u0, keepouts, 0.05f);
    if (!knownClear && clear >= 1.0) {
        clearToEnd_ = a.serial;
        clearToEndAmong_ = keepouts;
    }
    auto within = [&](std::uint64_t f) { return clear >= 1.0 || ease(a.easing, at(f)) <= clear; };
    if (!within(frame + 1)) return frame;
    if (within(last)) return last;
    // The largest f within the stretch: once outside, a move going forward stays outside.
    std::uint64_t lo = frame + 1, hi = last;
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        (within(mid) ? lo : hi) = mid;
    }
    return lo;
}
