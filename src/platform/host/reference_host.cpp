/*
 * Plays a session on wall times handed in by the caller, counting pictures where a screen would
 * show them.
 */
#include "platform/host/reference_host.hpp"

#include "platform/io/dev_log.hpp"

namespace {
// How often a busy loop turns: a screen's refresh.
constexpr double kRefresh = 1.0 / 60;
}  // namespace

// Declaration order matters: the session is handed this host while it is still being constructed,
// so silence_ comes before it, and loop_ comes after the session it refers to.
ReferenceHost::ReferenceHost(SessionOptions options, const GameHooks& hooks)
    : session_(std::move(options), *this, hooks), loop_(session_) {}

ReferenceHost::~ReferenceHost() = default;

void ReferenceHost::openUrl(const std::string& url, DevLog& log) {
    log.log("open: not supported here: " + url);
}

void ReferenceHost::tap(float x, float y) { session_.runtime().pressAt(x, y); }

double ReferenceHost::turn(double wall) {
    if (finished()) return wall;
    loop_.runTo(wall);
    if (loop_.toDraw()) {
        draw(loop_.picture());
        loop_.shown();
    }
    return loop_.busy() ? wall + kRefresh : loop_.nextWake();
}

void ReferenceHost::draw(const DrawList&) { ++drawn_; }
