#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "box_grid.hpp"
#include "easing.hpp"
#include "edge_bands.hpp"
#include "path.hpp"

class SceneObject;

// What a move asks of the tween facility.
struct TweenRequest {
    SceneObject* target = nullptr;
    // One point: a straight move to it. Two or more: a Catmull-Rom curve from the current
    // position through all of them.
    std::vector<Vec3> points;
    float speed = 0;        // scene units per second; when set it decides the duration
    double duration = 0;    // used only when no speed is given
    std::string easing;     // by name; unknown names get ease-out exponential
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
    // Puts every moved object where advance(now) would, completing nothing and sweeping
    // nothing: for frames the clock passed over. A move that ends by `now` is left to advance.
    // Answers whether anything was put anywhere.
    bool place(double now);
    // Moves of the object, or completing on it, end without completing.
    void cancelOwner(std::uint64_t objectId);
    bool idle() const { return active_.empty(); }
    std::size_t count() const { return active_.size(); }

    // For passing the clock over the frames of a move while nothing else happens (frames at
    // f / fps). The object of the only move running, or null when none or several run.
    SceneObject* loneMover() const;
    // The last frame from `frame` up to `limit` that the clock may pass over to at once: before
    // the frame in which the lone move ends, and while the object's position keeps away from
    // the edge of every area of `keepouts` by more than half the longest step a frame of the
    // move can make. The boxes it carries then neither begin nor stop touching in those frames, the
    // straight sweep from one frame's place to the next (which may cut the curve's corners)
    // included. Moves on curves that overshoot, spring or leap are not passed over: `frame`.
    std::uint64_t glideLimit(std::uint64_t frame, double fps, std::uint64_t limit,
                             const std::vector<Rect>& keepouts);

private:
    struct Active {
        SceneObject* target;
        std::uint64_t targetId;
        MotionPath path;
        double start, duration;
        EasingFunction ease;
        SceneObject* completeTarget;
        std::uint64_t completeId;
        std::string onComplete;
        std::uint64_t serial;
        Vec3 placed;  // where the object stood after the move last put it
        bool cancelled = false;
        bool finished = false;
    };
    // The fraction of the move done at `now`; a hair short of the end counts as the end.
    static double progress(const Active& a, double now);
    // Puts the object where the move has it at progress u.
    static void putAt(Active& a, double u);
    // The distance along the path at a progress short of the end, as MotionPath::at finds it.
    static double travelled(const Active& a, double u);
    std::vector<Active> active_;
    // Room reused from frame to frame by advance().
    std::vector<Active> finished_;
    std::uint64_t serials_ = 0;
    // The stretches of the lone move's path near its keep-out areas, with what they were found
    // for: kept while those stay the same.
    std::shared_ptr<const EdgeBands> bands_;
    std::uint64_t bandsSerial_ = 0;
};
