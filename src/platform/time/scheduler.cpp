/*
 * Keeps delayed calls and suspended routines in a table of reusable slots, with a priority queue
 * of due times pointing into it. A routine holds its slot until it ends or is cancelled and queues
 * a new entry at each Wait, while a delayed call gives its slot back just before it runs. runDue
 * pops what the clock has reached, so setNow has to come first. Cancelling touches only the table
 * and leaves queue entries behind.
 */
#include "platform/time/scheduler.hpp"

#include <limits>

#include <utility>

void Wait::await_suspend(Routine::Handle h) const { h.promise().scheduler->resumeLater(h, seconds); }

void Scheduler::push(double due, std::uint32_t slot) {
    // A later push for the same slot overrides the earlier one, whose entry then no longer
    // matches.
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
    // Clears what the last holder left: a stale cancelled flag would make runDue skip the new one.
    s = Slot{};
    s.used = true;
    s.isRoutine = isRoutine;
    s.owner = owner;
    return slot;
}

void Scheduler::freeSlot(std::uint32_t slot) {
    slots_[slot].used = false;
    slots_[slot].call = nullptr;
    freeSlots_.push_back(slot);
}

std::size_t Scheduler::pending(bool routines) const {
    std::size_t n = 0;
    for (const Slot& s : slots_)
        if (s.used && s.isRoutine == routines) ++n;
    return n;
}

void Scheduler::callLater(std::function<void()> call, double seconds, OwnerId owner) {
    const std::uint32_t slot = takeSlot(owner, false);
    slots_[slot].call = std::move(call);
    push(now_ + seconds, slot);
}

void Scheduler::start(Routine::Handle routine, OwnerId owner) {
    const std::uint32_t slot = takeSlot(owner, true);
    slots_[slot].handle = routine;
    // Set before the first resume, because a Wait reached in it reads both scheduler and slot.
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

// Unlike pending, this leaves out a cancelled routine that is still running.
bool Scheduler::hasPending(OwnerId owner) const {
    for (const Slot& s : slots_)
        if (s.used && s.owner == owner && !s.cancelled) return true;
    return false;
}

void Scheduler::cancelOwner(OwnerId owner) {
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
    // With passStart 5, a call that schedules another for 0 s gives it seq 5, which fails seq < 5
    // and ends the pass once on top.
    const std::uint64_t passStart = nextSeq_;
    std::size_t ran = 0;
    while (!queue_.empty() && reached(queue_.top().due, now_) && queue_.top().seq < passStart) {
        const Entry top = queue_.top();
        queue_.pop();
        const Slot& s = slots_[top.slot];
        if (!s.used || s.waitingFor != top.seq || s.cancelled) continue;
        if (s.isRoutine) {
            resume(top.slot);
        } else {
            // Its place may be taken again by what the call schedules.
            std::function<void()> call = std::move(slots_[top.slot].call);
            // Freed before the call runs, so a cancelOwner from inside it finds no slot to free a
            // second time.
            freeSlot(top.slot);
            call();
        }
        ++ran;
    }
    return ran;
}

double Scheduler::nextDue() const {
    // Entries of cancelled calls and routines stay queued until popped; they only make the
    // answer early, never late.
    return queue_.empty() ? std::numeric_limits<double>::infinity() : queue_.top().due;
}
