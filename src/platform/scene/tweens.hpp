#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/motion/easing.hpp"
#include "platform/motion/motion_path.hpp"

class SceneObject;

// What a move asks of the tween facility.
struct TweenRequest {
    SceneObject* target = nullptr;
    // One point: a straight move to it. Two or more: a Catmull-Rom curve from the current
    // position through all of them.
    std::vector<Vec3> points;
    float speed = 0;      // scene units per second; when set it decides the duration
    double duration = 0;  // used only when no speed is given
    Easing easing = Easing::OutExpo;
    SceneObject* onCompleteTarget = nullptr;
    std::string onComplete;  // the operation called on onCompleteTarget at the end
};

// Moves objects along paths over the virtual clock; each move runs once. A move evaluates its
// position from the time, so its speed never depends on the frame rate.
class Tweens {
public:
    void start(const TweenRequest& request, double now);
    // Moves everything to where it is at `now`; finished moves call their completion. Answers
    // how many finished.
    std::size_t advance(double now);
    // Puts every moved object where advance(now) would, completing nothing: for frames the
    // clock passed over. A move that ends by `now` is left to advance. Answers whether anything
    // was put anywhere.
    bool place(double now);
    // Moves of the object, or completing on it, end without completing.
    void cancelOwner(std::uint64_t objectId);
    bool idle() const { return active_.empty(); }
    // Whether a move of the object is under way.
    bool moves(const SceneObject& object) const {
        for (const Active& a : active_)
            if (a.target == &object && !a.cancelled && !a.finished) return true;
        return false;
    }
    std::size_t count() const { return active_.size(); }

    // For passing the clock over the frames of a move while nothing else happens (frames at
    // f / fps). The object of the only move running, or null when none or several run.
    SceneObject* loneMover() const;
    // The last frame from `frame` up to `limit` that the clock may pass over to at once: before
    // the frame in which the lone move ends, and while every place the move takes the object to
    // in those frames, and every straight step between two of them, stays out of every area of
    // `keepouts` (so that no box it carries begins or stops touching another). `frame` when the
    // next frame must run, also for moves whose curve turns back.
    std::uint64_t lastFrameClearOf(std::uint64_t frame, double fps, std::uint64_t limit,
                                   const std::vector<Rect>& keepouts) const;

private:
    struct Active {
        SceneObject* target;
        std::uint64_t targetId;
        MotionPath path;
        double start, duration;
        Easing easing;
        SceneObject* completeTarget;
        std::uint64_t completeId;
        std::string onComplete;
        bool cancelled = false;
        bool finished = false;
        std::uint64_t serial = 0;  // which move of the run this is, from 1
    };
    // The fraction of the move done at `now`; a hair short of the end counts as the end.
    static double progress(const Active& a, double now);
    std::vector<Active> active_;
    std::uint64_t started_ = 0;
    // The lone move last found to keep out of its keep-out areas all along the rest of its path,
    // and those areas. While it goes on among the same areas, what is left of its path is part of
    // that stretch and keeps out too: it is not walked again at every stop on the way (a frame
    // that runs for the computer's waits, the push client's poll each second).
    mutable std::uint64_t clearToEnd_ = 0;
    mutable std::vector<Rect> clearToEndAmong_;
};
