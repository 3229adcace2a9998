#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "easing.hpp"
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
    // Moves of the object, or completing on it, end without completing.
    void cancelOwner(std::uint64_t objectId);
    bool idle() const { return active_.empty(); }
    std::size_t count() const { return active_.size(); }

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
        bool cancelled = false;
        bool finished = false;
    };
    std::vector<Active> active_;
    // Room reused from frame to frame by advance().
    std::vector<Active> finished_;
};
