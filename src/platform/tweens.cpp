#include "tweens.hpp"

#include <algorithm>

#include "scene_object.hpp"

void Tweens::start(const TweenRequest& r, double now) {
    if (!r.target || r.points.empty()) return;
    Vec3 from = r.target->position();
    MotionPath path = r.points.size() < 2 ? MotionPath::straight(from, r.points.front())
                                          : MotionPath::catmullRom(from, r.points);
    double duration = r.speed > 0 ? path.length() / r.speed : r.duration;
    active_.push_back(Active{r.target, r.target->id(), std::move(path), now, duration,
                             easingByName(r.easing), r.onCompleteTarget,
                             r.onCompleteTarget ? r.onCompleteTarget->id() : 0, r.onComplete});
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
        double u = a.duration > 0 ? (now - a.start) / a.duration : 1.0;
        // Times are sums of frame steps; a hair short of the end counts as the end.
        if (u >= 1.0 - 1e-9) u = 1.0;
        a.target->sweptThisFrame = true;
        a.target->sweepFrom = a.target->position();
        a.target->setPosition(a.path.at(u >= 1 ? 1.0 : a.ease(u)));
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
