#include "scheduler.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "component.hpp"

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

void Scheduler::push(double due, std::uint32_t slot) {
    slots_[slot].waitingFor = nextSeq_;
    queue_.push(Entry{due, nextSeq_++, slot});
}

std::uint32_t Scheduler::takeSlot(OwnerId owner, bool isRoutine) {
    std::uint32_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    Slot& s = slots_[slot];
    s = Slot{};
    s.used = true;
    s.isRoutine = isRoutine;
    s.owner = owner;
    return slot;
}

void Scheduler::freeSlot(std::uint32_t slot) {
    slots_[slot].used = false;
    freeSlots_.push_back(slot);
}

std::size_t Scheduler::pending(bool routines) const {
    std::size_t n = 0;
    for (const Slot& s : slots_)
        if (s.used && s.isRoutine == routines) ++n;
    return n;
}

void Scheduler::callLater(Component& target, const Operation& operation, double seconds,
                          OwnerId owner) {
    const std::uint32_t slot = takeSlot(owner, false);
    slots_[slot].target = &target;
    slots_[slot].operation = &operation;
    push(now_ + seconds, slot);
}

void Scheduler::start(Routine::Handle routine, OwnerId owner) {
    const std::uint32_t slot = takeSlot(owner, true);
    slots_[slot].handle = routine;
    routine.promise().scheduler = this;
    routine.promise().slot = slot;
    resume(slot);
}

void Scheduler::resumeLater(Routine::Handle routine, double seconds) {
    push(now_ + seconds, routine.promise().slot);
}

void Scheduler::resume(std::uint32_t slot) {
    // Not const: some standard libraries resume and destroy only through a mutable handle.
    Routine::Handle h = slots_[slot].handle;
    slots_[slot].resuming = true;
    h.resume();
    // The routine may have started others, and the table grown: no reference is kept across.
    Slot& s = slots_[slot];
    s.resuming = false;
    if (h.promise().finished || s.cancelled) {
        h.destroy();
        freeSlot(slot);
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
    while (reached(w.due, t)) w.due = w.start + static_cast<double>(++w.beats) * w.period;
}

Scheduler::Watch* Scheduler::dueWatch(std::uint64_t passStart) {
    Watch* first = nullptr;
    for (Watch& w : watches_) {
        if (!reached(w.due, now_) || w.seq >= passStart) continue;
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
    for (const Slot& s : slots_)
        if (s.used && s.owner == owner && !s.cancelled) return true;
    for (const Watch& w : watches_)
        if (w.owner == owner) return true;
    return false;
}

void Scheduler::cancelOwner(OwnerId owner) {
    std::erase_if(watches_, [owner](const Watch& w) { return w.owner == owner; });
    noteWatchDue();
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
        Slot& s = slots_[slot];
        if (!s.used || s.owner != owner) continue;
        if (s.resuming) {
            s.cancelled = true;  // destroyed by resume() once it suspends
            continue;
        }
        if (s.isRoutine) s.handle.destroy();
        freeSlot(slot);
    }
}

std::size_t Scheduler::runDue() {
    forgetIdleGlances();
    // Most frames have nothing due.
    if (!reached(firstWatchDue_, now_) && (queue_.empty() || !reached(queue_.top().due, now_)))
        return 0;
    const std::uint64_t passStart = nextSeq_;
    std::size_t ran = 0;
    for (;;) {
        // The steady looks take their turn among the queued entries by due time, then by when
        // they were scheduled, as a delayed call would.
        Watch* watch = reached(firstWatchDue_, now_) ? dueWatch(passStart) : nullptr;
        const bool queued = !queue_.empty() && reached(queue_.top().due, now_) &&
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
        const Slot& s = slots_[top.slot];
        if (!s.used || s.waitingFor != top.seq || s.cancelled) continue;
        if (s.isRoutine) {
            resume(top.slot);
        } else {
            Component& target = *s.target;
            const Operation& operation = *s.operation;
            freeSlot(top.slot);
            target.run(operation);
        }
        ++ran;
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
    forgetIdleGlances();
    // Most of the time no look comes first.
    if (firstWatchDue_ >= before) return std::min(due, firstWatchDue_);
    for (Watch& w : watches_) {
        w.glancedIdle = w.due < before && !glance(w);
        if (w.glancedIdle) anyGlancedIdle_ = true;
        else due = std::min(due, w.due);
    }
    return due;
}

void Scheduler::forgetIdleGlances() {
    if (!anyGlancedIdle_) return;
    anyGlancedIdle_ = false;
    for (Watch& w : watches_) w.glancedIdle = false;
}

void Scheduler::passTo(double t) {
    // Most passes follow a glance that found no look due before everything else.
    if (anyGlancedIdle_) {
        for (Watch& w : watches_) {
            if (w.glancedIdle && reached(w.due, t)) {
                advance(w, t);
                w.seq = nextSeq_++;
            }
        }
        forgetIdleGlances();
        noteWatchDue();
    }
    now_ = t;
}
