#include "scheduler.hpp"

#include <limits>

#include "component.hpp"

namespace {
// Frame times are sums of 1/fps; a due time equal to a frame's time must count as reached.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

void Wait::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->resumeLater(h, seconds);
}

void Scheduler::push(double due, std::uint64_t id, bool isRoutine) {
    queue_.push(Entry{due, nextSeq_++, id, isRoutine});
}

void Scheduler::callLater(Component& target, std::string operation, double seconds,
                          OwnerId owner) {
    std::uint64_t id = nextId_++;
    calls_.emplace(id, Call{&target, std::move(operation), owner});
    push(now_ + seconds, id, false);
}

void Scheduler::start(Routine::Handle routine, OwnerId owner) {
    std::uint64_t id = nextId_++;
    routine.promise().scheduler = this;
    routine.promise().id = id;
    routines_.emplace(id, RoutineSlot{routine, owner});
    resume(id);
}

void Scheduler::resumeLater(Routine::Handle routine, double seconds) {
    push(now_ + seconds, routine.promise().id, true);
}

void Scheduler::resume(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    std::uint64_t outer = running_;
    running_ = id;
    Routine::Handle h = it->second.handle;
    h.resume();
    running_ = outer;
    // The routine may have started others, so look it up again.
    it = routines_.find(id);
    if (it != routines_.end() && (h.promise().finished || it->second.cancelled)) {
        h.destroy();
        routines_.erase(it);
    }
}

bool Scheduler::hasPending(OwnerId owner) const {
    for (const auto& [id, call] : calls_)
        if (call.owner == owner) return true;
    for (const auto& [id, slot] : routines_)
        if (slot.owner == owner && !slot.cancelled) return true;
    return false;
}

void Scheduler::cancelOwner(OwnerId owner) {
    for (auto it = calls_.begin(); it != calls_.end();) {
        it = it->second.owner == owner ? calls_.erase(it) : std::next(it);
    }
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->second.owner != owner) {
            ++it;
        } else if (it->first == running_) {
            it->second.cancelled = true;  // destroyed by resume() once it suspends
            ++it;
        } else {
            it->second.handle.destroy();
            it = routines_.erase(it);
        }
    }
}

std::size_t Scheduler::runDue() {
    const std::uint64_t passStart = nextSeq_;
    std::size_t ran = 0;
    while (!queue_.empty()) {
        const Entry top = queue_.top();
        if (top.due > now_ + kTimeEpsilon || top.seq >= passStart) break;
        queue_.pop();
        if (top.isRoutine) {
            auto it = routines_.find(top.id);
            if (it != routines_.end() && !it->second.cancelled) {
                resume(top.id);
                ++ran;
            }
        } else {
            auto it = calls_.find(top.id);
            if (it == calls_.end()) continue;
            Call call = std::move(it->second);
            calls_.erase(it);
            call.target->invoke(call.operation);
            ++ran;
        }
    }
    return ran;
}

double Scheduler::nextDue() const {
    // Entries of cancelled calls and routines stay queued until popped; they only make the
    // answer early, never late.
    if (queue_.empty()) return std::numeric_limits<double>::infinity();
    return queue_.top().due;
}
