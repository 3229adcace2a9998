#include "scheduler.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "component.hpp"
#include "scene_object.hpp"

namespace {
// Frame times are sums of 1/fps; a due time equal to a frame's time must count as reached.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

namespace {
// Routine frames by size, in steps of kFrameStep bytes up to kPooledFrames steps; larger ones go
// to the heap each time. Everything runs on one thread.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kPooledFrames = 16;
struct FreeFrame {
    FreeFrame* next;
};
FreeFrame* freeFrames[kPooledFrames] = {};

// Under AddressSanitizer every frame goes to the heap and back, so that a frame used after it
// was freed is caught rather than hidden in the free list.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif

std::size_t frameClass(std::size_t size) {
    return kPoolFrames ? (size + kFrameStep - 1) / kFrameStep - 1 : kPooledFrames;
}
}  // namespace

void* Routine::allocateFrame(std::size_t size) {
    const std::size_t k = frameClass(size);
    if (k >= kPooledFrames) return ::operator new(size);
    if (FreeFrame* f = freeFrames[k]) {
        freeFrames[k] = f->next;
        return f;
    }
    return ::operator new((k + 1) * kFrameStep);
}

void Routine::releaseFrame(void* frame, std::size_t size) {
    const std::size_t k = frameClass(size);
    if (k >= kPooledFrames) {
        ::operator delete(frame);
        return;
    }
    freeFrames[k] = new (frame) FreeFrame{freeFrames[k]};
}

void Wait::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->resumeLater(h, seconds);
}

void Scheduler::push(double due, std::uint64_t id, bool isRoutine) {
    queue_.push(Entry{due, nextSeq_++, id, isRoutine});
}

void Scheduler::callLater(Component& target, const Operation& operation, double seconds,
                          OwnerId owner) {
    std::uint64_t id = nextId_++;
    calls_.emplace(id, Call{&target, &operation, owner});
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
    Routine::Handle h = it->second.handle;
    it->second.resuming = true;
    h.resume();
    // The routine may have started others, so look it up again.
    it = routines_.find(id);
    if (it != routines_.end()) it->second.resuming = false;
    if (it != routines_.end() && (h.promise().finished || it->second.cancelled)) {
        h.destroy();
        routines_.erase(it);
    }
}

void Scheduler::every(double seconds, Glance glance, std::function<bool()> work, OwnerId owner) {
    // At least a frame's worth at the highest rate: a look every frame at most.
    const double period = std::max(seconds, 1e-3);
    Watch w;
    w.id = nextId_++;
    w.due = now_ + period;
    w.seq = nextSeq_++;
    w.start = now_;
    w.beats = 1;
    w.period = period;
    w.glance = std::move(glance);
    w.work = std::move(work);
    w.owner = owner;
    watches_.push_back(std::move(w));
    noteWatchDue();
}

void Scheduler::noteWatchDue() {
    firstWatchDue_ = std::numeric_limits<double>::infinity();
    for (const Watch& w : watches_) firstWatchDue_ = std::min(firstWatchDue_, w.due);
}

void Scheduler::advance(Watch& w, double t) {
    // The beat is counted from the start, each due time worked out afresh so that rounding does
    // not add up over hours: with frame times in whole steps of the clock, it is also the time of
    // the frame the look ran in, plus its period.
    while (w.due <= t + kTimeEpsilon) w.due = w.start + static_cast<double>(++w.beats) * w.period;
}

Scheduler::Watch* Scheduler::dueWatch(std::uint64_t passStart) {
    Watch* first = nullptr;
    for (Watch& w : watches_) {
        if (w.due > now_ + kTimeEpsilon || w.seq >= passStart) continue;
        if (!first || w.due < first->due || (w.due == first->due && w.seq < first->seq)) first = &w;
    }
    return first;
}

bool Scheduler::glance(Watch& w) {
    if (reuseFor_ == std::chrono::steady_clock::duration::zero()) return w.glance();
    const auto now = std::chrono::steady_clock::now();
    if (w.idleGlanceValid && now - w.idleGlanceAt < reuseFor_) return false;
    const bool busy = w.glance();
    w.idleGlanceValid = !busy;
    w.idleGlanceAt = now;
    return busy;
}

bool Scheduler::hasPending(OwnerId owner) const {
    for (const auto& [id, call] : calls_)
        if (call.owner == owner) return true;
    for (const auto& [id, slot] : routines_)
        if (slot.owner == owner && !slot.cancelled) return true;
    for (const Watch& w : watches_)
        if (w.owner == owner) return true;
    return false;
}

void Scheduler::cancelOwner(OwnerId owner) {
    std::erase_if(watches_, [owner](const Watch& w) { return w.owner == owner; });
    noteWatchDue();
    for (auto it = calls_.begin(); it != calls_.end();) {
        it = it->second.owner == owner ? calls_.erase(it) : std::next(it);
    }
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->second.owner != owner) {
            ++it;
        } else if (it->second.resuming) {
            it->second.cancelled = true;  // destroyed by resume() once it suspends
            ++it;
        } else {
            it->second.handle.destroy();
            it = routines_.erase(it);
        }
    }
}

std::size_t Scheduler::runDue() {
    for (Watch& w : watches_) w.glancedIdle = false;
    // Most frames have nothing due.
    if (firstWatchDue_ > now_ + kTimeEpsilon && (queue_.empty() || queue_.top().due > now_ + kTimeEpsilon))
        return 0;
    const std::uint64_t passStart = nextSeq_;
    std::size_t ran = 0;
    for (;;) {
        // The steady looks take their turn among the queued entries by due time, then by when
        // they were scheduled, as a delayed call would.
        Watch* watch = dueWatch(passStart);
        const bool queued = !queue_.empty() && queue_.top().due <= now_ + kTimeEpsilon &&
                            queue_.top().seq < passStart;
        if (watch && (!queued || watch->due < queue_.top().due ||
                      (watch->due == queue_.top().due && watch->seq < queue_.top().seq))) {
            // Its next beat is scheduled after the work, as a call the work made last would be.
            // The work may add or drop looks: the watch is found again by its id.
            const std::uint64_t id = watch->id;
            advance(*watch, now_);
            if (glance(*watch)) {
                auto work = watch->work;
                if (work()) ++ran;
            }
            for (Watch& w : watches_)
                if (w.id == id) w.seq = nextSeq_++;
            noteWatchDue();
            continue;
        }
        if (!queued) break;
        const Entry top = queue_.top();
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
            const Call call = it->second;
            calls_.erase(it);
            // As invoke() by name: nothing runs on a destroyed object.
            if (!call.target->gameObject().destroyed) call.operation->call(*call.target);
            ++ran;
        }
    }
    return ran;
}

double Scheduler::nextDue() const {
    // Entries of cancelled calls and routines stay queued until popped; they only make the
    // answer early, never late.
    double due = queue_.empty() ? std::numeric_limits<double>::infinity() : queue_.top().due;
    return std::min(due, firstWatchDue_);
}

double Scheduler::nextDueGlancing(double limit) {
    double due = queue_.empty() ? std::numeric_limits<double>::infinity() : queue_.top().due;
    // Only the looks that come before everything else and by the limit are glanced at: a later
    // one is glanced at when the clock gets to it.
    const double before = std::min(due, limit + kTimeEpsilon);
    for (Watch& w : watches_) {
        w.glancedIdle = false;
        if (w.due < before) w.glancedIdle = !glance(w);
    }
    for (const Watch& w : watches_)
        if (!w.glancedIdle) due = std::min(due, w.due);
    return due;
}

void Scheduler::passTo(double t) {
    for (Watch& w : watches_) {
        if (w.glancedIdle && w.due <= t + kTimeEpsilon) {
            advance(w, t);
            w.seq = nextSeq_++;
        }
        w.glancedIdle = false;
    }
    noteWatchDue();
    now_ = t;
}
